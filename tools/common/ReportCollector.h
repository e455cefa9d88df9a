// Keeps every report of the merge switch or the rules-file reader it is passed to, and the
// lines of the rules file as the reader read them. Owns its copies of the reports and the
// lines it was handed.
#ifndef KOLV_TOOLS_REPORT_COLLECTOR_H
#define KOLV_TOOLS_REPORT_COLLECTOR_H

#include <algorithm>
#include <utility>
#include <vector>

#include "KOLVAdvMergeReporter.h"
#include "KOLVSourceLines.h"

class ReportCollector : public KOLVAdvMergeReporter {
 public:
  void Report(const KOLVAdvMergeFinding& finding) override { reports.push_back(finding); }
  void RulesFileLines(KOLVSourceLines&& lines) override { rulesFile = std::move(lines); }

  // Puts `reports` in the order of the file (by line, then column), as a rule author reads
  // them; reports at one place keep the order they were told in. The reader tells most of
  // them in that order already, so they are sorted only when they are not.
  static void SortByPlace(std::vector<KOLVAdvMergeFinding>& reports) {
    const auto before = [](const KOLVAdvMergeFinding& a, const KOLVAdvMergeFinding& b) {
      return a.line != b.line ? a.line < b.line : a.column < b.column;
    };
    if (!std::is_sorted(reports.begin(), reports.end(), before)) {
      std::stable_sort(reports.begin(), reports.end(), before);
    }
  }

  std::vector<KOLVAdvMergeFinding> reports;
  KOLVSourceLines rulesFile;  // the lines of the rules file as the reader read them
};

#endif
