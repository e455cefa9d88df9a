// The merge switch's scan of XmPlant.ini over arbitrary text, in memory, once without and once
// with an observer. Checked: the observer changes nothing; a value found is a piece of one
// line of the text, within its bound; every report names a line of the text (or none).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "KOLVAdvMergeObserver.h"
#include "KOLVMergeSwitch.h"

namespace {

// Checks each report as it comes and keeps nothing.
class LineChecker : public KOLVAdvMergeObserver {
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
  // Only a bound makes text unreadable, and it leaves no value.
  kolv_fuzz::Check(!scan.unreadable || !scan.value);

  if (scan.value) {
    kolv_fuzz::Check(scan.line >= 1 && scan.line <= lines + 1);
    kolv_fuzz::Check(scan.value->find('\n') == std::string::npos);
    kolv_fuzz::Check(text.find(*scan.value) != std::string::npos);
    kolv_fuzz::Check(scan.value->size() <= KOLVMergeSwitch::kMaxValueBytes);
  }
  return 0;
}
