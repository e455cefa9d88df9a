// The figures of one translation as the demo host hands them out, or the sums of a plant's
// models: read from a statistics store and, when rules were tried, from what each rule did.
// It keeps a copy of every figure (the store and the trial may go afterwards) and is written
// out by StatisticsText, StatisticsJson, StatisticsCsv and StatisticsPage; single-threaded.
#ifndef KOLV_TOOLS_STATISTICS_REPORT_H
#define KOLV_TOOLS_STATISTICS_REPORT_H

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "IdleRule.h"
#include "KOLVObjectInfoData.h"
#include "RuleTrial.h"

class StatisticsReport {
 public:
  // A count of source objects: the store keeps the typed ones per type and the untyped ones
  // in a plain counter, which a host may have lowered below zero.
  struct SourceCount {
    std::vector<std::pair<std::string, unsigned long long>> byType;  // ascending by type
    int untyped = 0;

    unsigned long long TypedSum() const;
    // TypedSum() + untyped, exact for every value of both (a JSON number).
    nlohmann::ordered_json Total() const;
  };

  struct Failure {
    std::string pid;
    std::string reason;
  };

  // One model of a plant, as the plant's outputs list it.
  struct ModelRow {
    std::string path;
    nlohmann::ordered_json read, created, discarded;  // the totals, exact as SourceCount's
    std::size_t failures = 0;
  };

  // One type of any of the five tallies, with its count in each (0 where a tally lacks it).
  struct TypeRow {
    std::string type;
    unsigned long long read = 0;
    unsigned long long created = 0;
    unsigned long long discarded = 0;
    unsigned long long merged = 0;
    unsigned long long collapsed = 0;
  };

  // Reads every figure of `data`; the non-const getters of the store are why it is not const.
  // With `trial`, also the items merged and collapsed by type and what each rule did, and,
  // with the Merge elements of its rules file that the reader did not file (`unfiled`), every
  // rule that did nothing.
  explicit StatisticsReport(KOLVObjectInfoData& data, const RuleTrial* trial = nullptr,
                            const std::vector<IdleRule>& unfiled = {});

  // The plant's report: the sums of `models` (the reports of the models translated, in their
  // order), with what each rule did taken from `plant`, the trial to which the models' trials
  // were added in that order (null when no rules were tried). Its rules say in which models
  // they acted, and it lists the models; its rules that did nothing are those that acted in
  // none of them and the unfiled ones of the first model.
  static StatisticsReport OfPlant(const std::vector<const StatisticsReport*>& models,
                                  const RuleTrial* plant);

  // The source file the store names: the model's path; empty for a plant.
  const std::string& SourceFile() const { return sourceFile_; }
  const std::vector<std::string>& Extensions() const { return extensions_; }
  const std::string& TranslationType() const { return translationType_; }
  // The translation options, in order of arrival.
  const std::vector<std::pair<std::string, std::string>>& Options() const { return options_; }
  long long StartNanoseconds() const { return startNanoseconds_; }  // steady clock's epoch
  double TotalSeconds() const { return totalSeconds_; }
  // The translation time as the text and the page show it: "12.345 ms".
  std::string TranslationTime() const;

  const SourceCount& Read() const { return read_; }
  const SourceCount& Created() const { return created_; }
  const SourceCount& Discarded() const { return discarded_; }
  // From the trial (the store counts no merged or collapsed objects): empty without rules.
  const SourceCount& Merged() const { return merged_; }
  const SourceCount& Collapsed() const { return collapsed_; }
  // Every type of the five tallies, ascending.
  std::vector<TypeRow> TypeRows() const;

  int Products() const { return products_; }
  int ProductInstances() const { return productInstances_; }
  int GeometryObjects() const { return geometryObjects_; }
  const std::vector<Failure>& Failures() const { return failures_; }  // ascending by PID

  // Whether rules were tried; only then are there a rules file and rules.
  bool RulesTried() const { return !rulesFile_.empty(); }
  const std::string& RulesFile() const { return rulesFile_; }
  const std::vector<RuleTrial::Effect>& Rules() const { return rules_; }  // by map, then key
  // The rules in the order of the file (by line; rules of one line keep their order).
  std::vector<const RuleTrial::Effect*> RulesByLine() const;
  // Every rule that did nothing, in the order of the file (empty when no rules were tried).
  const std::vector<IdleRule>& IdleRules() const { return idle_; }
  // The first IDs of `items` joined by `separator`, as they are (not made visible).
  static std::string FirstIds(const RuleTrial::Items& items, const char* separator);

  // A plant's models, in their order; empty for the report of one model.
  const std::vector<ModelRow>& Models() const { return models_; }

 private:
  StatisticsReport() = default;

  std::string sourceFile_;
  std::vector<std::string> extensions_;
  std::string translationType_;
  std::vector<std::pair<std::string, std::string>> options_;
  long long startNanoseconds_ = 0;
  double totalSeconds_ = 0.0;
  SourceCount read_;
  SourceCount created_;
  SourceCount discarded_;
  SourceCount merged_;
  SourceCount collapsed_;
  std::string rulesFile_;
  std::vector<RuleTrial::Effect> rules_;
  std::vector<IdleRule> unfiled_;  // the Merge elements that the reader did not file
  std::vector<IdleRule> idle_;
  int products_ = 0;
  int productInstances_ = 0;
  int geometryObjects_ = 0;
  std::vector<Failure> failures_;
  std::vector<ModelRow> models_;
};

#endif
