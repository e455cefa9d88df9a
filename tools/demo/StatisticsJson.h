// A StatisticsReport as one JSON document: every figure of the store, what the model and the
// rules decide under "stable", the paths and times of the run under "run"; its shape is that
// of docs/statistics-json.md. It holds a reference to the report, which must outlive it.
#ifndef KOLV_TOOLS_STATISTICS_JSON_H
#define KOLV_TOOLS_STATISTICS_JSON_H

#include <nlohmann/json.hpp>

#include "RuleTrial.h"
#include "StatisticsReport.h"

class StatisticsJson {
 public:
  explicit StatisticsJson(const StatisticsReport& report) : report_(report) {}

  nlohmann::ordered_json Document() const;

 private:
  nlohmann::ordered_json RuleJson(const RuleTrial::Effect& rule) const;
  nlohmann::ordered_json RulesJson() const;
  nlohmann::ordered_json ExclusionsJson() const;
  nlohmann::ordered_json IdleRulesJson() const;

  const StatisticsReport& report_;
};

#endif
