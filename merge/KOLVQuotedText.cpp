/*
 * Quotes text for display on one line, escaping control characters, quotes and backslashes, and
 * cutting long input between UTF-8 characters.
 */
#include "KOLVQuotedText.h"

namespace {

bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length of the longest start of text within maxBytes that does not split a character.
std::size_t CutAt(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) {
    return text.size();
  }
  std::size_t cut = maxBytes;
  // text[cut] is the first byte left out: "a\xC3\xA9" with maxBytes 2 backs up to 1.
  while (cut > 0 && IsContinuation(text[cut])) {
    --cut;
  }
  return cut;
}

}  // namespace

std::string KOLVQuotedText(std::string_view text, std::size_t maxBytes) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::size_t cut = CutAt(text, maxBytes);
  std::string quoted = "\"";
  for (std::size_t i = 0; i < cut; ++i) {
    // Unsigned, so bytes from 0x80 up aren't taken for control characters.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      quoted += {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
    } else if (c == '"' || c == '\\') {
      quoted += {'\\', static_cast<char>(c)};
    } else {
      quoted += static_cast<char>(c);
    }
  }
  // maxBytes counts input bytes; escapes, quotes and dots come on top.
  return quoted + (cut < text.size() ? "...\"" : "\"");
}
