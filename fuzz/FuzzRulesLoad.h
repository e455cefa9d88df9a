// What the rules-reader fuzz targets share: one load into two fresh rule maps through the
// reader's internal load (from memory or from the run's rules file), every filed rule
// destroyed afterwards, as a host that owns them would.
#ifndef KOLV_FUZZ_RULES_LOAD_H
#define KOLV_FUZZ_RULES_LOAD_H

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "FuzzSupport.h"

#include "KOLVAdvMerge.h"
#include "KOLVAdvMergeReader.h"
#include "KOLVAdvMergeReporter.h"
#include "KOLVFilePath.h"
#include "KOLVRulesLoad.h"
#include "KOLVString.h"
#include "KOLVXercesInit.h"

namespace kolv_fuzz {

// The name the in-memory input goes by in messages and findings.
constexpr char kInputName[] = "Advanced_Merge.xml";

// Runs `load` (given a KOLVRulesLoad over two fresh maps) and returns the load's count and
// the number of rules filed.
template <typename Load>
std::pair<int, std::size_t> LoadInto(KOLVAdvMergeReporter* reporter, Load load) {
  KOLVAdvMergeRuleMap maps[2];
  const int made = load(KOLVRulesLoad(maps[0], maps[1], reporter)).count;
  std::size_t filed = 0;
  for (KOLVAdvMergeRuleMap& map : maps) {
    filed += map.size();
    for (auto& entry : map)
      delete entry.second;
  }
  return {made, filed};
}

// The input loaded from memory, through the stream a file's bytes take.
inline std::pair<int, std::size_t> LoadBytes(const std::uint8_t* data, std::size_t size,
                                             KOLVAdvMergeReporter* reporter = nullptr) {
  return LoadInto(
      reporter, [&](const KOLVRulesLoad& load) { return load.FromBytes(data, size, kInputName); });
}

// The rules file at `path` loaded as a host's reader loads it.
inline std::pair<int, std::size_t> LoadFile(const std::filesystem::path& path,
                                            KOLVAdvMergeReporter* reporter = nullptr) {
  return LoadInto(reporter, [&](const KOLVRulesLoad& load) {
    return load.FromFile(KOLVFilePath(KOLVString(path.string().c_str(), "UTF-8")));
  });
}

// For LLVMFuzzerInitialize: keeps the XML platform up between inputs (each load's own guard
// then only nests) and returns the rules file of a new run directory named after `target`.
inline std::filesystem::path StartRulesRun(const std::string& target) {
  static KOLVXercesInit platform;
  return MakeRunDirectory(target) / kInputName;
}

}  // namespace kolv_fuzz

#endif
