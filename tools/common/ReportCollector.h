// Keeps every report of the merge switch or the rules-file reader it is passed to, and the
// bytes of the rules file as the reader read them. Owns its copies of both.
#ifndef KOLV_TOOLS_REPORT_COLLECTOR_H
#define KOLV_TOOLS_REPORT_COLLECTOR_H

#include <cstddef>
#include <string>
#include <vector>

#include "KOLVAdvMergeObserver.h"

class ReportCollector : public KOLVAdvMergeObserver {
 public:
  void Report(const KOLVAdvMergeFinding& finding) override { reports.push_back(finding); }
  void RulesFileRead(const unsigned char* bytes, std::size_t size) override {
    rulesFile.append(reinterpret_cast<const char*>(bytes), size);
  }

  std::vector<KOLVAdvMergeFinding> reports;
  std::string rulesFile;  // the bytes of the rules file as the reader read them
};

#endif
