// The encoding check over arbitrary bytes, whole and in chunks: the first input byte chooses
// the chunk size, and the check must find the same first fault, and note the same oddities, at
// the same places, and count the same text of attribute values, however the bytes come (chunks
// shorter than 16 bytes are looked at byte by byte, the whole input 16 bytes at a time). A
// difference traps; the sanitizers judge the rest.
#include <cstddef>
#include <cstdint>

#include "KOLVEncodingCheck.h"

namespace {

bool Same(const KOLVEncodingCheck::Result& a, const KOLVEncodingCheck::Result& b) {
  return a.fault == b.fault && a.offset == b.offset && a.line == b.line && a.column == b.column;
}

}  // namespace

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
  KOLVEncodingCheck whole;
  whole.Feed(data, size);
  whole.Finish();
  if (!Same(whole.GetResult(), chunked.GetResult()) ||
      whole.AttributeText() != chunked.AttributeText()) {
    __builtin_trap();
  }
  using Oddity = KOLVEncodingCheck::Oddity;
  for (int i = 0; i < static_cast<int>(Oddity::kOddities) && whole.GetResult().Ok(); ++i) {
    if (!Same(whole.GetOddity(static_cast<Oddity>(i)), chunked.GetOddity(static_cast<Oddity>(i)))) {
      __builtin_trap();
    }
  }
  return 0;
}
