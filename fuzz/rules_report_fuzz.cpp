// The rules-file reader over arbitrary bytes with a reporter, as the checker loads a file:
// written to the run's rules file and loaded from there (the target that keeps the file path
// covered), and loaded once more from memory without a reporter. Checked: the file and the
// bytes give the same, the reporter changes nothing (the same result and the same rules
// filed), and every report names the file and a line of it (or none).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzRulesLoad.h"
#include "FuzzSupport.h"
#include "KOLVAdvMergeReporter.h"

namespace {

std::filesystem::path rulesPath;  // the temporary rules file, rewritten for every input

// Checks each report as it comes and keeps nothing.
class ReportChecker : public KOLVAdvMergeReporter {
 public:
  explicit ReportChecker(unsigned long lines) : lines_(lines) {}
  void Report(const KOLVAdvMergeFinding& finding) override {
    kolv_fuzz::Check(finding.file == rulesPath.string());
    kolv_fuzz::Check(finding.line <= lines_ + 1);
    kolv_fuzz::Check(!finding.message.empty());
  }

 private:
  unsigned long lines_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rulesPath = kolv_fuzz::StartRulesRun("kolv-rules-report");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto plain = kolv_fuzz::LoadBytes(data, size);
  kolv_fuzz::WriteInput(rulesPath, data, size);
  // Lines end at LF, CR or CR LF; counting LF and CR alike only overcounts.
  const unsigned long lines = static_cast<unsigned long>(std::count(data, data + size, '\n') +
                                                         std::count(data, data + size, '\r'));
  ReportChecker checker(lines);
  kolv_fuzz::Check(kolv_fuzz::LoadFile(rulesPath, &checker) == plain);
  return 0;
}
