// The rules-file reader over arbitrary bytes: written to a temporary file, loaded into two
// rule maps, then every filed rule destroyed. The sanitizers judge memory and undefined
// behaviour; the one check is that no more rules are filed than Load reports having made.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "FuzzRulesLoad.h"
#include "FuzzSupport.h"
#include "KOLVXercesInit.h"

namespace {

std::filesystem::path rulesPath;  // the temporary rules file, rewritten for every input

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Keeps the XML platform up between inputs; each reader's own guard then only nests.
  static KOLVXercesInit platform;
  rulesPath = kolv_fuzz::MakeRunDirectory("kolv-rules-reader") / "Advanced_Merge.xml";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kolv_fuzz::WriteInput(rulesPath, data, size);
  const auto [made, filed] = kolv_fuzz::LoadRules(rulesPath);
  kolv_fuzz::Check(made >= -1);
  kolv_fuzz::Check(filed <= static_cast<std::size_t>(made < 0 ? 0 : made));
  return 0;
}
