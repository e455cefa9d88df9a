// The encoding check over arbitrary bytes, whole and in chunks: the first input byte chooses
// the chunk size, and the check must find the same first fault, at the same place, however
// the bytes come. A difference traps; the sanitizers judge the rest.
#include <cstddef>
#include <cstdint>

#include "KOLVEncodingCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::size_t chunk = data[0] % 17 + 1;
  ++data;
  --size;
  KOLVEncodingCheck chunked;
  for (std::size_t at = 0; at < size; at += chunk) {
    chunked.Feed(data + at, size - at < chunk ? size - at : chunk);
  }
  chunked.Finish();
  const KOLVEncodingCheck::Result whole = KOLVEncodingCheck::Check(data, size);
  const KOLVEncodingCheck::Result& parts = chunked.GetResult();
  if (whole.fault != parts.fault || whole.offset != parts.offset || whole.line != parts.line ||
      whole.column != parts.column) {
    __builtin_trap();
  }
  return 0;
}
