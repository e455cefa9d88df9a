#include "JsonDocument.h"

#include <algorithm>

#include "FindingList.h"

namespace {

using Json = JsonDocument::Json;
using Findings = FindingList::Findings;

// The findings as objects, or with notes every step too.
Json ListJson(const Findings& findings, bool withNotes) {
  Json list = Json::array();
  for (const KOLVAdvMergeFinding& finding : findings) {
    if (withNotes || !FindingList::IsNote(finding)) {
      list.push_back(FindingJson::Of(finding));
    }
  }
  return list;
}

Json SelectorsJson(const std::vector<const KOLVAdvMergeSelection*>& selectors) {
  Json list = Json::array();
  for (const auto& [name, value] : hostrules::SelectorTexts(selectors)) {
    list.push_back({{"name", name}, {"value", value}});
  }
  return list;
}

Json RuleJson(const std::string& key, const KOLVAdvMerge& rule) {
  Json exclusions = Json::array();
  for (const auto* group : rule.GetExclusion()) {
    if (group != nullptr) {
      exclusions.push_back(SelectorsJson(*group));
    }
  }
  return {{"key", key},
          {"operation", hostrules::OperationName(rule.GetOperation())},
          {"selectors", SelectorsJson(rule.GetSelectors())},
          {"exclusions", exclusions}};
}

Json SwitchJson(const SwitchCheck& check) {
  Json environment = Json::object();
  for (std::size_t i = 0; i < check.variables.size(); ++i) {
    const auto& value = check.variables[i];
    environment[SwitchCheck::kHomeVariables[i]] = value ? Json(*value) : Json();
  }
  return {{"environment", environment},
          {"result", check.MergingOn() ? 1 : 0},
          {"reason", KOLVMergeSwitch::ReasonName(check.answer.reason)},
          {"homeFound", check.answer.reason != KOLVMergeSwitch::Reason::kNoHome},
          {"home", check.HomeText()},
          {"merging", check.MergingOn()},
          {"steps", ListJson(check.findings, true)}};
}

// The models a rule acted in, by path: the trial numbers only the models that were read.
Json ActedInJson(const PlantCheck& plant, const RuleTrial::Effect& effect) {
  Json actedIn = Json::array();
  std::size_t place = 0;  // among the models read
  for (std::size_t i = 0; i < plant.models.size(); ++i) {
    if (!plant.read[i]) {
      continue;
    }
    if (std::binary_search(effect.actedIn.begin(), effect.actedIn.end(), place)) {
      actedIn.push_back(plant.models[i]);
    }
    ++place;
  }
  return actedIn;
}

// What the rules did to the models: each model and whether it was read, over how many the
// rules were judged, and for each rule its hits and the models it acted in.
Json TrialJson(const PlantCheck& plant) {
  Json models = Json::array();
  for (std::size_t i = 0; i < plant.models.size(); ++i) {
    models.push_back({{"path", plant.models[i]}, {"read", bool(plant.read[i])}});
  }
  Json rules = Json::array();
  if (plant.trial) {
    for (const RuleTrial::Effect& effect : plant.trial->Effects()) {
      rules.push_back({{"line", effect.line},
                       {"map", hostrules::MapName(effect.map)},
                       {"key", effect.key},
                       {"operation", hostrules::OperationName(effect.rule->GetOperation())},
                       {"hits", effect.hits.count},
                       {"actedIn", ActedInJson(plant, effect)}});
    }
  }
  return {{"models", models},
          {"judgedOver", plant.trial ? plant.trial->Counted().models : 0},
          {"rules", rules}};
}

void AddLoadJson(const FileCheck& check, Json& document) {
  Json rules = Json::object();
  for (hostrules::MapKind kind : hostrules::kMapKinds) {
    Json list = Json::array();
    for (const auto& [key, rule] : check.rules.Sorted(kind)) {
      list.push_back(RuleJson(key, *rule));
    }
    rules[hostrules::MapName(kind)] = list;
  }
  document["load"] = check.load.result;
  document["parserReport"] = check.load.parserReport;
  document["warnings"] = check.load.warnings;
  document["rules"] = rules;
  if (!check.plant.models.empty()) {
    document["trial"] = TrialJson(check.plant);
  }
}

}  // namespace

void JsonDocument::Begin(const SwitchCheck* switchCheck, bool) {
  if (switchCheck != nullptr) {
    switch_ = SwitchJson(*switchCheck);
    switchFindings_ = ListJson(switchCheck->findings, false);
  }
}

// One document: the switch (when it was asked), the file (when there is one), the findings
// of both, and the exit status that this document alone would give.
Json JsonDocument::Document(const FileCheck* file, ExitStatus status) const {
  Json document = {{"version", version_}};
  if (!switch_.is_null()) {
    document["switch"] = switch_;
  }
  Json findings = switchFindings_;
  document["rulesFile"] = file != nullptr ? Json(file->path) : Json();
  if (file != nullptr) {
    for (Json& finding : ListJson(file->findings, false)) {
      findings.push_back(std::move(finding));
    }
    if (file->readable) {
      AddLoadJson(*file, document);
    } else {
      document["error"] = "cannot open " + file->path;
    }
  }
  document["findings"] = findings;
  document["exitStatus"] = status;
  return document;
}

void JsonDocument::OnFile(const FileCheck& file, ExitStatus status) {
  documents_.push_back(Document(&file, status));
}

void JsonDocument::End(ExitStatus status) {
  if (documents_.size() > 1) {
    Print(out_, Json(documents_));
  } else {
    Print(out_, documents_.empty() ? Document(nullptr, status) : documents_.front());
  }
}

void JsonDocument::OnIni(const IniCheck& ini) {
  Print(out_, {{"version", version_},
               {"ini", ini.path},
               {"rulesFileName", ini.scan.value ? Json(*ini.scan.value) : Json()},
               {"line", FindingJson::Number(ini.scan.line)},
               {"steps", ListJson(ini.findings, true)},
               {"findings", ListJson(ini.findings, false)},
               {"exitStatus", ini.status}});
}
