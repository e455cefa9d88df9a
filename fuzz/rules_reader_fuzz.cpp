// The rules-file reader over arbitrary bytes: written to a temporary file, loaded into two
// rule maps, then every filed rule destroyed. The sanitizers judge memory and undefined
// behaviour; the one check is that no more rules are filed than Load reports having made.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "FuzzRulesLoad.h"
#include "FuzzSupport.h"

namespace {

std::filesystem::path rulesPath;  // the temporary rules file, rewritten for every input

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rulesPath = kolv_fuzz::StartRulesRun("kolv-rules-reader");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [made, filed] = kolv_fuzz::LoadInput(rulesPath, data, size);
  kolv_fuzz::Check(made >= -1);
  kolv_fuzz::Check(filed <= static_cast<std::size_t>(made < 0 ? 0 : made));
  return 0;
}
