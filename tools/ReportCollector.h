// Keeps every report of the merge switch or the rules-file reader while it is attached to the
// calling thread (or passed to the switch). Owns its copies of the reports.
#ifndef KOLV_TOOLS_REPORT_COLLECTOR_H
#define KOLV_TOOLS_REPORT_COLLECTOR_H

#include <vector>

#include "KOLVAdvMergeObserver.h"

class ReportCollector : public KOLVAdvMergeObserver {
 public:
  void Report(const KOLVAdvMergeFinding& finding) override { reports.push_back(finding); }
  std::vector<KOLVAdvMergeFinding> reports;
};

#endif
