// The rules-file reader over arbitrary bytes with an observer attached, as the checker loads a
// file, and once more without. Checked: the observer changes nothing (the same result and the
// same rules filed), and every report names the file and a line of it (or none).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "KOLVAdvMerge.h"
#include "KOLVAdvMergeObserver.h"
#include "KOLVAdvMergeReader.h"
#include "KOLVFilePath.h"
#include "KOLVString.h"
#include "KOLVXercesInit.h"

namespace {

std::filesystem::path rulesPath;  // the temporary rules file, rewritten for every input

// Checks each report as it comes and keeps nothing.
class ReportChecker : public KOLVAdvMergeObserver {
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

// Loads the file once, and returns Load's result and the number of rules filed.
std::pair<int, std::size_t> LoadOnce() {
  KOLVAdvMergeRuleMap maps[2];
  int made;
  {
    KOLVAdvMergeReader reader(maps[0], maps[1]);
    made = reader.Load(KOLVFilePath(KOLVString(rulesPath.string().c_str(), "UTF-8")));
  }
  std::size_t filed = 0;
  for (KOLVAdvMergeRuleMap& map : maps) {
    filed += map.size();
    for (auto& entry : map)
      delete entry.second;
  }
  return {made, filed};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Keeps the XML platform up between inputs; each reader's own guard then only nests.
  static KOLVXercesInit platform;
  rulesPath = kolv_fuzz::MakeRunDirectory("kolv-rules-report") / "Advanced_Merge.xml";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kolv_fuzz::WriteInput(rulesPath, data, size);
  const auto plain = LoadOnce();
  // Lines end at LF, CR or CR LF; counting LF and CR alike only overcounts.
  const unsigned long lines = static_cast<unsigned long>(std::count(data, data + size, '\n') +
                                                         std::count(data, data + size, '\r'));
  ReportChecker checker(lines);
  const KOLVAdvMergeObserver::Attachment attachment(checker);
  kolv_fuzz::Check(LoadOnce() == plain);
  return 0;
}
