// What the rules-reader fuzz targets share: the run's rules file, and one Load of it into two
// fresh rule maps, every filed rule destroyed afterwards, as a host that owns them would.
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
#include "KOLVFilePath.h"
#include "KOLVString.h"
#include "KOLVXercesInit.h"

namespace kolv_fuzz {

// Loads the rules file at `path`; returns Load's result and the number of rules filed.
inline std::pair<int, std::size_t> LoadRules(const std::filesystem::path& path) {
  KOLVAdvMergeRuleMap maps[2];
  int made;
  {
    KOLVAdvMergeReader reader(maps[0], maps[1]);
    made = reader.Load(KOLVFilePath(KOLVString(path.string().c_str(), "UTF-8")));
  }
  std::size_t filed = 0;
  for (KOLVAdvMergeRuleMap& map : maps) {
    filed += map.size();
    for (auto& entry : map)
      delete entry.second;
  }
  return {made, filed};
}

// For LLVMFuzzerInitialize: keeps the XML platform up between inputs (each reader's own guard
// then only nests) and returns the rules file of a new run directory named after `target`.
inline std::filesystem::path StartRulesRun(const std::string& target) {
  static KOLVXercesInit platform;
  return MakeRunDirectory(target) / "Advanced_Merge.xml";
}

// Writes the input to the rules file at `path`, then loads it as LoadRules does.
inline std::pair<int, std::size_t> LoadInput(const std::filesystem::path& path,
                                             const std::uint8_t* data, std::size_t size) {
  WriteInput(path, data, size);
  return LoadRules(path);
}

}  // namespace kolv_fuzz

#endif
