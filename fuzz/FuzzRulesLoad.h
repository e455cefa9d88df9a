// What the rules-reader fuzz targets share: one Load of a rules file into two fresh rule maps,
// every filed rule destroyed afterwards, as a host that owns them would.
#ifndef KOLV_FUZZ_RULES_LOAD_H
#define KOLV_FUZZ_RULES_LOAD_H

#include <cstddef>
#include <filesystem>
#include <utility>

#include "KOLVAdvMerge.h"
#include "KOLVAdvMergeReader.h"
#include "KOLVFilePath.h"
#include "KOLVString.h"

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

}  // namespace kolv_fuzz

#endif
