// The rules-file reader over arbitrary bytes, fed from memory through the stream a file's
// bytes take, into two rule maps, then every filed rule destroyed. The sanitizers judge
// memory and undefined behaviour; the one check is that no more rules are filed than the load
// reports having made.
#include <cstddef>
#include <cstdint>

#include "FuzzRulesLoad.h"
#include "FuzzSupport.h"
#include "KOLVXercesInit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static KOLVXercesInit platform;  // up between inputs: each load's own guard only nests
  const auto [made, filed] = kolv_fuzz::LoadBytes(data, size);
  kolv_fuzz::Check(made >= -1);
  kolv_fuzz::Check(filed <= static_cast<std::size_t>(made < 0 ? 0 : made));
  return 0;
}
