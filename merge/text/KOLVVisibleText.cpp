// One pass over the bytes: each well-formed UTF-8 sequence is decoded once, kept when it is
// printable and escaped when it is not; any other byte is escaped on its own.
#include "KOLVVisibleText.h"

#include <algorithm>
#include <cstdint>

namespace {

// The length and code point of the well-formed UTF-8 sequence at the start of text, or length 0
// when its first byte starts none (a stray continuation byte, an overlong form, a surrogate, a
// value past U+10FFFF, or a sequence cut short).
struct Decoded {
  std::size_t length;
  char32_t codePoint;
};

Decoded DecodeOne(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    return {1, lead};
  }
  std::size_t length;
  char32_t codePoint;
  char32_t lowest;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, codePoint = lead & 0x1F, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, codePoint = lead & 0x0F, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07, lowest = 0x10000;
  } else {
    return {0, 0};
  }
  if (text.size() < length) {
    return {0, 0};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      return {0, 0};
    }
    codePoint = (codePoint << 6) | (byte(i) & 0x3F);
  }
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  if (codePoint < lowest || codePoint > 0x10FFFF || surrogate) {
    return {0, 0};
  }
  return {length, codePoint};
}

// Code points beyond ASCII that can reorder, hide or break what is printed around them.
bool IsHiddenControl(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x2028 ||
         c == 0x2029 || c == 0xFEFF;
}

bool IsAsciiControl(char32_t c) {
  return c < 0x20 || c == 0x7F;
}

void AppendHex(std::string& out, const char* prefix, std::uint32_t value, int digits) {
  static const char kHex[] = "0123456789ABCDEF";
  out += prefix;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out += kHex[(value >> shift) & 0xF];
  }
}

// How many bytes at the start of text print as they are.
std::size_t VisiblePrefix(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      ++at;  // printable ASCII, most of any text: nothing to decode
      continue;
    }
    const Decoded decoded = DecodeOne(text.substr(at));
    if (decoded.length == 0 || IsAsciiControl(decoded.codePoint) ||
        IsHiddenControl(decoded.codePoint)) {
      break;
    }
    at += decoded.length;
  }
  return at;
}

}  // namespace

void KOLVAppendVisibleText(std::string& out, std::string_view text) {
  while (!text.empty()) {
    const std::size_t visible = VisiblePrefix(text);
    out.append(text.data(), visible);
    text.remove_prefix(visible);
    if (text.empty()) {
      break;
    }
    const Decoded decoded = DecodeOne(text);
    if (decoded.length == 0 || IsAsciiControl(decoded.codePoint)) {
      AppendHex(out, "\\x", static_cast<unsigned char>(text[0]), 2);
      text.remove_prefix(1);
    } else {
      AppendHex(out, "\\u", decoded.codePoint, 4);
      text.remove_prefix(decoded.length);
    }
  }
}

std::string KOLVVisibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  KOLVAppendVisibleText(out, text);
  return out;
}

std::string KOLVQuoted(std::string_view text) {
  return "\"" + KOLVVisibleText(text) + "\"";
}

std::string KOLVShown(std::string_view text) {
  std::string shown;
  KOLVAppendShown(shown, text);
  return shown;
}

void KOLVAppendShown(std::string& shown, std::string_view text) {
  std::size_t kept = std::min(text.size(), kShownBytes);
  // Shortened on a character boundary: never in the middle of a UTF-8 sequence.
  while (kept < text.size() && kept > 0 &&
         (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80) {
    --kept;
  }
  shown.reserve(shown.size() + kept + 5);  // the quotes and "...": more only for escapes
  shown += '"';
  std::string_view rest = text.substr(0, kept);
  for (std::size_t quote; (quote = rest.find_first_of("\"\\")) != std::string_view::npos;
       rest.remove_prefix(quote + 1)) {
    KOLVAppendVisibleText(shown, rest.substr(0, quote));
    shown += {'\\', rest[quote]};
  }
  KOLVAppendVisibleText(shown, rest);
  shown += kept < text.size() ? "...\"" : "\"";
}

bool KOLVIsVisibleText(std::string_view text) {
  return VisiblePrefix(text) == text.size();
}
