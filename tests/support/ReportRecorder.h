// Test helper: a reporter that keeps a copy of every finding it hears, in the order told, for
// a test to read afterwards. Used by one thread at a time.
#ifndef KOLV_TESTS_SUPPORT_REPORT_RECORDER_H
#define KOLV_TESTS_SUPPORT_REPORT_RECORDER_H

#include <vector>

#include "KOLVAdvMergeFinding.h"
#include "KOLVAdvMergeReporter.h"

namespace kolv_test {

class ReportRecorder : public KOLVAdvMergeReporter {
 public:
  void Report(const KOLVAdvMergeFinding& finding) override { findings.push_back(finding); }
  std::vector<KOLVAdvMergeFinding> findings;
};

}  // namespace kolv_test

#endif
