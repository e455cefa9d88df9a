// A StatisticsReport as CSV tallies, lines ended by CR LF: one line per type that any tally
// holds (type,read,created,discarded,merged,collapsed) after a header line, and one with an
// empty type for the objects without a type if any; when rules were tried, an empty line and
// one line per rule (line,map,key,operation,hits,excluded,first IDs); for a plant, an empty
// line and one line per model. A text that a spreadsheet would take for a formula is written
// as text. It holds a reference to the report, which must outlive it.
#ifndef KOLV_TOOLS_STATISTICS_CSV_H
#define KOLV_TOOLS_STATISTICS_CSV_H

#include <ostream>

#include "StatisticsReport.h"

class StatisticsCsv {
 public:
  explicit StatisticsCsv(const StatisticsReport& report) : report_(report) {}

  void Write(std::ostream& out) const;

 private:
  void WriteTypes(std::ostream& out) const;
  void WriteRules(std::ostream& out) const;
  void WriteIdleRules(std::ostream& out) const;
  void WriteModels(std::ostream& out) const;

  const StatisticsReport& report_;
};

#endif
