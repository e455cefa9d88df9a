// Keeps every report of the merge switch or the rules-file reader it is passed to, and the
// bytes of the rules file as the reader read them. Owns its copies of both.
#ifndef KOLV_TOOLS_REPORT_COLLECTOR_H
#define KOLV_TOOLS_REPORT_COLLECTOR_H

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "KOLVAdvMergeReporter.h"

class ReportCollector : public KOLVAdvMergeReporter {
 public:
  void Report(const KOLVAdvMergeFinding& finding) override { reports.push_back(finding); }
  void RulesFileRead(const unsigned char* bytes, std::size_t size) override {
    rulesFile.append(reinterpret_cast<const char*>(bytes), size);
  }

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
  std::string rulesFile;  // the bytes of the rules file as the reader read them
};

#endif
