// The statistics of one translation as the demo host hands them out: a text report, one JSON
// document, the per-type tallies as CSV, and a self-contained HTML page with a bar chart.
// Made from a statistics store and, when rules were tried, from what each rule did; it keeps
// a copy of every figure (the store and the trial may go afterwards); single-threaded. The
// report of a plant is the sum of its models' reports, with the models listed.
#ifndef KOLV_TOOLS_STATISTICS_REPORT_H
#define KOLV_TOOLS_STATISTICS_REPORT_H

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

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

  // Reads every figure of `data`; the non-const getters of the store are why it is not const.
  // With `trial`, also the items merged and collapsed by type and what each rule did.
  explicit StatisticsReport(KOLVObjectInfoData& data, const RuleTrial* trial = nullptr);

  // The plant's report: the sums of `models` (the reports of the models translated, in their
  // order), with what each rule did taken from `plant`, the trial to which the models' trials
  // were added in that order (null when no rules were tried). Its rules say in which models
  // they acted, and its text, JSON, CSV and page list the models.
  static StatisticsReport OfPlant(const std::vector<const StatisticsReport*>& models,
                                  const RuleTrial* plant);

  // The report a person reads: the translation, the source and target objects, the per-type
  // tallies (most frequent type first) and the failures.
  // With Part::kStable, without what changes from run to run (the source file, the options,
  // the time and the rules file's path), as the stable part of the JSON document.
  enum class Part { kAll, kStable };
  void WriteText(std::ostream& out, Part part = Part::kAll) const;
  // Every figure of the store in one document; docs/statistics-json.md gives its shape.
  nlohmann::ordered_json ToJson() const;
  // One line per type that any tally holds: type,read,created,discarded,merged,collapsed,
  // after a header line, and one with an empty type for the objects without a type if any; when
  // rules were tried, an empty line and one line per rule:
  // line,map,key,operation,hits,excluded,first IDs. A text that a spreadsheet would take
  // for a formula is written as text.
  void WriteCsv(std::ostream& out) const;
  // A page that needs nothing beyond itself: the totals, the failures and the rules that
  // acted on nothing first, then a bar chart of read, created, discarded, merged and collapsed
  // objects per type, drawn by the page's own script from the figures it carries, and what
  // each rule did.
  void WriteHtml(std::ostream& out) const;

  // The source file the store names: the model's path.
  const std::string& SourceFile() const { return sourceFile_; }

 private:
  StatisticsReport() = default;
  // One model of a plant, as its report lists it.
  struct ModelRow {
    std::string path;
    nlohmann::ordered_json read, created, discarded;  // the totals, exact as SourceCount's
    std::size_t failures = 0;
  };
  void WriteRulesCsv(std::ostream& out) const;
  void WriteModelsCsv(std::ostream& out) const;
  void WriteModelsTable(std::ostream& out) const;
  void WriteFailuresTable(std::ostream& out) const;
  void WriteIdleRules(std::ostream& out) const;
  nlohmann::ordered_json JsonOf(const RuleTrial::Effect& rule) const;

  struct Failure {
    std::string pid;
    std::string reason;
  };

  // The types of the three tallies together, ascending, each with its three counts.
  struct TypeRow {
    std::string type;
    unsigned long long read = 0;
    unsigned long long created = 0;
    unsigned long long discarded = 0;
    unsigned long long merged = 0;
    unsigned long long collapsed = 0;
  };
  std::vector<TypeRow> TypeRows() const;
  nlohmann::ordered_json RulesJson() const;
  void WriteRulesTable(std::ostream& out) const;
  nlohmann::ordered_json ExclusionsJson() const;

  std::string sourceFile_;
  std::vector<std::string> extensions_;
  std::string translationType_;
  std::vector<std::pair<std::string, std::string>> options_;  // in order of arrival
  long long startNanoseconds_ = 0;                            // steady clock, its own epoch
  double totalSeconds_ = 0.0;
  SourceCount read_;
  SourceCount created_;
  SourceCount discarded_;
  SourceCount merged_;  // from the trial: the store counts no merged or collapsed objects
  SourceCount collapsed_;
  std::string rulesFile_;
  std::vector<RuleTrial::Effect> rules_;  // by map, then key
  int products_ = 0;
  int productInstances_ = 0;
  int geometryObjects_ = 0;
  std::vector<Failure> failures_;  // ascending by PID
  std::vector<ModelRow> models_;   // a plant's models, in their order; empty for one model
};

#endif
