// KOLVString from arbitrary bytes read as UTF-8, and back. The checks are the string's
// contract: what comes out is valid UTF-8 with length() code points, reading it again changes
// nothing, valid input comes back byte for byte, the wide form converts back to the same
// string, and convertToUTF8 stays inside its buffer and never returns half a text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "KOLVString.h"

namespace {

// Strict UTF-8 check (no overlong forms, surrogates or values above U+10FFFF), written
// independently of the string's own decoder. Returns the number of code points, or -1.
long CountValidUTF8(const std::string& text) {
  long count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length;
    std::uint32_t cp;
    if (lead < 0x80) {
      length = 1, cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, cp = lead & 0x07;
    } else {
      return -1;
    }
    if (i + length > text.size())
      return -1;
    for (std::size_t k = 1; k < length; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      if ((byte & 0xC0) != 0x80)
        return -1;
      cp = (cp << 6) | (byte & 0x3F);
    }
    static const std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return -1;
    i += length;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);  // read up to a zero
  const KOLVString text(input.c_str(), "UTF-8");
  const std::string& utf8 = text.ToUTF8();

  kolv_fuzz::Check(CountValidUTF8(utf8) == text.length());
  kolv_fuzz::Check(KOLVString(utf8.c_str(), "UTF-8").ToUTF8() == utf8);
  const std::string prefix(input.c_str());
  if (CountValidUTF8(prefix) >= 0)
    kolv_fuzz::Check(utf8 == prefix);
  kolv_fuzz::Check(KOLVString(text.ToWide().c_str()) == text);

  // A buffer of exactly `room` bytes on the heap, so that a write past it is caught.
  const int room = size > 0 ? data[0] : 0;
  std::unique_ptr<char[]> buffer(new char[room > 0 ? room : 1]);
  const bool fits = utf8.size() < static_cast<std::size_t>(room);
  const KOLVResult result = text.convertToUTF8(buffer.get(), room);
  kolv_fuzz::Check(result.Succeeded() == fits);
  if (fits)
    kolv_fuzz::Check(utf8 == buffer.get());
  if (!fits && room > 0)
    kolv_fuzz::Check(buffer[0] == '\0');
  return 0;
}
