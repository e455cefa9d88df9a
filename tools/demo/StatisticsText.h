// The report a person reads of a StatisticsReport: the translation, the source and target
// objects, the per-type tallies (most frequent type first), the failures and, when rules were
// tried, what each rule did. It holds a reference to the report, which must outlive it.
#ifndef KOLV_TOOLS_STATISTICS_TEXT_H
#define KOLV_TOOLS_STATISTICS_TEXT_H

#include <ostream>

#include "StatisticsReport.h"

class StatisticsText {
 public:
  // With Part::kStable, without what changes from run to run (the source file, the options,
  // the time and the rules file's path), as the stable part of the JSON document.
  enum class Part { kAll, kStable };

  explicit StatisticsText(const StatisticsReport& report) : report_(report) {}

  void Write(std::ostream& out, Part part = Part::kAll) const;

 private:
  const StatisticsReport& report_;
};

#endif
