// The UTF-8 text of a host string, reached through the members that every host's string
// offers (length and convertToUTF8), and whether the string says it was repaired, asked only
// of a host string that can tell. Templates over the string type, so that the tests can hold
// them to strings that convert as other hosts do. Stateless; safe from any thread.
#ifndef KOLV_STRING_UTF8_H
#define KOLV_STRING_UTF8_H

#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

// The whole text of `text` as UTF-8. Whatever a host's length() counts (characters, UTF-16
// units or bytes), no unit it counts takes more than four bytes of UTF-8, so a buffer of four
// bytes a unit holds the text. The result of convertToUTF8 is not read (a host's result offers
// nothing to read); the bytes it wrote are. Should a host still cut the text (what it wrote
// comes within a character of the buffer's end) or write nothing, the buffer is doubled, a few
// times at most: a string that converts to nothing is the empty text.
template <typename String>
std::string KOLVUtf8Of(const String& text) {
  constexpr std::size_t kCharacterBytes = 4;
  constexpr int kTries = 4;
  const int units = text.length();
  if (units <= 0) {
    return {};
  }
  const std::size_t most = static_cast<std::size_t>(std::numeric_limits<int>::max());
  std::size_t size = static_cast<std::size_t>(units) * kCharacterBytes + kCharacterBytes + 1;
  std::string bytes;
  for (int tries = 1;; ++tries, size *= 2) {
    size = size < most ? size : most;
    bytes.assign(size, '\0');
    static_cast<void>(text.convertToUTF8(&bytes[0], static_cast<int>(size)));
    const std::size_t written = std::strlen(bytes.c_str());
    if ((written > 0 && written + kCharacterBytes < size) || tries == kTries || size == most) {
      bytes.resize(written);
      return bytes;
    }
  }
}

namespace kolv_string_utf8 {

template <typename String, typename = void>
struct CanTellRepaired : std::false_type {};
template <typename String>
struct CanTellRepaired<String, std::void_t<decltype(std::declval<const String&>().IsRepaired())>>
    : std::true_type {};

}  // namespace kolv_string_utf8

// True when `text` says that U+FFFD in it stands for bytes that were not valid, so that a path
// made of it may name another file; false for a host string that cannot tell, whose U+FFFD is
// taken as written.
template <typename String>
bool KOLVIsRepaired(const String& text) {
  if constexpr (kolv_string_utf8::CanTellRepaired<String>::value) {
    return text.IsRepaired();
  } else {
    static_cast<void>(text);
    return false;
  }
}

#endif
