// The merge switch's scan of XmPlant.ini over arbitrary text, in memory, once without and once
// with a reporter, and once more handed out in pieces of a size the input's first byte picks.
// Checked: neither the reporter nor the pieces change anything; a value found is a piece of
// one line of the text, with no NUL; every report names a line of the text (or none).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "KOLVAdvMergeReporter.h"
#include "KOLVIniFile.h"
#include "KOLVMergeSwitch.h"

namespace {

// Checks each report as it comes and keeps nothing.
class LineChecker : public KOLVAdvMergeReporter {
 public:
  explicit LineChecker(unsigned long lines) : lines_(lines) {}
  void Report(const KOLVAdvMergeFinding& finding) override {
    kolv_fuzz::Check(finding.line <= lines_ + 1);
    kolv_fuzz::Check(!finding.message.empty());
  }

 private:
  unsigned long lines_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const KOLVMergeSwitch::IniScan scan = KOLVMergeSwitch(nullptr).ScanIni(text, "XmPlant.ini");

  unsigned long lines = 0;
  for (const char c : text) {
    lines += c == '\n' ? 1 : 0;
  }
  LineChecker checker(lines);
  const KOLVMergeSwitch::IniScan explained = KOLVMergeSwitch(&checker).ScanIni(text, "XmPlant.ini");
  kolv_fuzz::Check(explained.value == scan.value && explained.line == scan.line &&
                   explained.unreadable == scan.unreadable);
  // Text in memory has no read to fail.
  kolv_fuzz::Check(!scan.unreadable);

  KOLVIniFile pieces(text, size > 0 ? 1 + data[0] % 16 : 1);
  const KOLVMergeSwitch::IniScan inPieces =
      KOLVMergeSwitch(nullptr).ScanIniFile(pieces, "XmPlant.ini");
  kolv_fuzz::Check(inPieces.value == scan.value && inPieces.line == scan.line);

  if (scan.value) {
    kolv_fuzz::Check(scan.line >= 1 && scan.line <= lines + 1);
    kolv_fuzz::Check(scan.value->find('\n') == std::string::npos);
    kolv_fuzz::Check(text.find(*scan.value) != std::string::npos);
    kolv_fuzz::Check(scan.value->find('\0') == std::string::npos);
  }
  return 0;
}
