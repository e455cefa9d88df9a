// A StatisticsReport as a page that needs nothing beyond itself: the totals, the failures and
// the rules that acted on nothing first, then a bar chart of read, created, discarded, merged
// and collapsed objects per type, drawn by the page's own script from the figures it carries,
// a plant's models and what each rule did. Every text of the report is kept out of the markup
// and the script. It holds a reference to the report, which must outlive it.
#ifndef KOLV_TOOLS_STATISTICS_PAGE_H
#define KOLV_TOOLS_STATISTICS_PAGE_H

#include <ostream>

#include "StatisticsReport.h"

class StatisticsPage {
 public:
  explicit StatisticsPage(const StatisticsReport& report) : report_(report) {}

  void Write(std::ostream& out) const;

 private:
  void WriteTotals(std::ostream& out) const;
  void WriteFailuresTable(std::ostream& out) const;
  void WriteIdleRules(std::ostream& out) const;
  void WriteModelsTable(std::ostream& out) const;
  void WriteRulesTable(std::ostream& out) const;
  void WriteFigures(std::ostream& out) const;

  const StatisticsReport& report_;
};

#endif
