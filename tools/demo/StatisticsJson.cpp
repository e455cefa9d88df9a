#include "StatisticsJson.h"

namespace {

// The types of a count are distinct (the store's keys, or a map's), so each is appended to
// the object as it is: the object's own insertion looks every key up among those before it,
// which is quadratic in the number of types.
nlohmann::ordered_json CountJson(const StatisticsReport::SourceCount& count) {
  nlohmann::ordered_json byType = nlohmann::ordered_json::object();
  auto& entries = byType.get_ref<nlohmann::ordered_json::object_t&>();
  entries.reserve(count.byType.size());
  for (const auto& [type, n] : count.byType) {
    entries.emplace_back(type, n);
  }
  return {{"total", count.Total()}, {"byType", byType}, {"withoutType", count.untyped}};
}

}  // namespace

nlohmann::ordered_json StatisticsJson::Document() const {
  nlohmann::ordered_json options = nlohmann::ordered_json::array();
  for (const auto& [name, value] : report_.Options()) {
    options.push_back({{"name", name}, {"value", value}});
  }
  nlohmann::ordered_json failures = nlohmann::ordered_json::array();
  for (const StatisticsReport::Failure& failure : report_.Failures()) {
    failures.push_back({{"pid", failure.pid}, {"reason", failure.reason}});
  }
  // What the model and the rules decide comes first, the same in every run of them; where the
  // files were and how long it took, which change from run to run, come apart.
  const nlohmann::ordered_json stable = {
      {"translation",
       {{"fileExtensions", report_.Extensions()}, {"translationType", report_.TranslationType()}}},
      {"sourceObjects",
       {{"read", CountJson(report_.Read())},
        {"created", CountJson(report_.Created())},
        {"discarded", CountJson(report_.Discarded())},
        {"merged", CountJson(report_.Merged())},
        {"collapsed", CountJson(report_.Collapsed())}}},
      {"targetObjects",
       {{"products", report_.Products()},
        {"productInstances", report_.ProductInstances()},
        {"geometryObjects", report_.GeometryObjects()}}},
      {"failures", failures},
      {"rules", RulesJson()},
      {"exclusions", ExclusionsJson()},
      {"idleRules", IdleRulesJson()},
  };
  const nlohmann::ordered_json run = {{"sourceFile", report_.SourceFile()},
                                      {"rulesFile", report_.RulesFile()},
                                      {"options", options},
                                      {"startTimeNanoseconds", report_.StartNanoseconds()},
                                      {"totalTimeSeconds", report_.TotalSeconds()}};
  return {{"stable", stable}, {"run", run}};
}

nlohmann::ordered_json StatisticsJson::RuleJson(const RuleTrial::Effect& rule) const {
  nlohmann::ordered_json json = {{"line", rule.line},
                                 {"map", hostrules::MapName(rule.map)},
                                 {"key", rule.key},
                                 {"operation", hostrules::OperationName(rule.rule->GetOperation())},
                                 {"hits", rule.hits.count},
                                 {"firstIds", rule.hits.firstIds},
                                 {"excluded", rule.ExcludedCount()}};
  const std::vector<StatisticsReport::ModelRow>& models = report_.Models();
  if (!models.empty()) {
    nlohmann::ordered_json actedIn = nlohmann::ordered_json::array();
    for (const std::size_t model : rule.actedIn) {
      actedIn.push_back(models[model].path);
    }
    json["actedIn"] = actedIn;
  }
  return json;
}

nlohmann::ordered_json StatisticsJson::RulesJson() const {
  nlohmann::ordered_json rules = nlohmann::ordered_json::array();
  for (const RuleTrial::Effect& rule : report_.Rules()) {
    rules.push_back(RuleJson(rule));
  }
  return rules;
}

// Each exclusion group of each merge rule with the items it kept out.
nlohmann::ordered_json StatisticsJson::ExclusionsJson() const {
  nlohmann::ordered_json groups = nlohmann::ordered_json::array();
  for (const RuleTrial::Effect& rule : report_.Rules()) {
    for (std::size_t i = 0; i < rule.excluded.size(); ++i) {
      groups.push_back(
          {{"line", rule.line},
           {"map", hostrules::MapName(rule.map)},
           {"key", rule.key},
           {"group", i + 1},
           {"groupLine", i < rule.groupPositions.size() ? rule.groupPositions[i].line : 0},
           {"excluded", rule.excluded[i].count},
           {"firstIds", rule.excluded[i].firstIds}});
    }
  }
  return groups;
}

// Every rule that did nothing, in the order of the file, each with every field: a filed one
// has no finding's code, one that the reader did not file no map, key or operation.
nlohmann::ordered_json StatisticsJson::IdleRulesJson() const {
  nlohmann::ordered_json idle = nlohmann::ordered_json::array();
  for (const IdleRule& rule : report_.IdleRules()) {
    idle.push_back({{"line", rule.line},
                    {"cause", IdleRule::CauseName(rule.cause)},
                    {"code", rule.code},
                    {"map", rule.map},
                    {"key", rule.key},
                    {"operation", rule.operation},
                    {"byLine", rule.byLine},
                    {"reason", rule.reason}});
  }
  return idle;
}
