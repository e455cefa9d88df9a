#include "KOLVString.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

void AppendUTF8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at `p` (zero-terminated). Returns the code point, or U+FFFD for
// a malformed sequence, and advances `p` past what was consumed: a whole valid sequence, or
// the longest prefix of one that could still have been valid (at least one byte), following
// the Unicode recommendation for substitution of maximal subparts. Never steps past the zero.
char32_t DecodeOne(const unsigned char*& p) {
  const unsigned char lead = *p++;
  if (lead < 0x80)
    return lead;
  int trailing;
  char32_t cp;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the first continuation byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    trailing = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trailing = 2;
    cp = lead & 0x0F;
    if (lead == 0xE0)
      low = 0xA0;  // no overlong forms
    if (lead == 0xED)
      high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trailing = 3;
    cp = lead & 0x07;
    if (lead == 0xF0)
      low = 0x90;  // no overlong forms
    if (lead == 0xF4)
      high = 0x8F;  // nothing above U+10FFFF
  } else {
    return kReplacement;  // a stray continuation byte or an invalid lead byte
  }
  for (int i = 0; i < trailing; ++i) {
    const unsigned char byte = *p;
    const bool allowed = i == 0 ? (byte >= low && byte <= high) : IsContinuation(byte);
    if (!allowed)
      return kReplacement;  // the zero terminator is never a continuation
    cp = (cp << 6) | (byte & 0x3F);
    ++p;
  }
  return cp;
}

// True when none of the `n` bytes has its high bit set. Reads whole words where it can.
bool IsAscii(const char* text, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text + i, sizeof word);
    if (word & 0x8080808080808080ULL)
      return false;
  }
  for (; i < n; ++i) {
    if (static_cast<unsigned char>(text[i]) & 0x80)
      return false;
  }
  return true;
}

bool IsUTF8Name(const char* encoding) {
  if (encoding == nullptr)
    return false;
  // The spelling every caller uses, checked byte by byte up to its terminator.
  if (encoding[0] == 'U' && encoding[1] == 'T' && encoding[2] == 'F' && encoding[3] == '-' &&
      encoding[4] == '8' && encoding[5] == '\0')
    return true;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  const char* expected = "utf8";
  for (const char* p = encoding; *p; ++p) {
    if (*p == '-' || *p == '_')
      continue;
    if (*expected == '\0' || lower(*p) != *expected)
      return false;
    ++expected;
  }
  return *expected == '\0';
}

}  // namespace

KOLVString::KOLVString(const char* text, const char* encoding) {
  if (!IsUTF8Name(encoding)) {
    throw std::invalid_argument("KOLVString: unknown encoding");
  }
  if (text == nullptr)
    return;
  const std::size_t n = std::strlen(text);
  if (IsAscii(text, n)) {  // the common case: the bytes are the text
    utf8_.assign(text, n);
    codePoints_ = n;
    return;
  }
  utf8_.reserve(n);
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    AppendUTF8(utf8_, DecodeOne(p));
    ++codePoints_;
  }
}

KOLVString::KOLVString(const wchar_t* text) {
  if (text == nullptr)
    return;
  for (const wchar_t* p = text; *p; ++p) {
    char32_t cp = static_cast<char32_t>(*p);
    if constexpr (sizeof(wchar_t) == 2) {
      cp &= 0xFFFF;
      if (cp >= 0xD800 && cp <= 0xDBFF) {
        const char32_t next = static_cast<char32_t>(p[1]) & 0xFFFF;
        if (next >= 0xDC00 && next <= 0xDFFF) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (next - 0xDC00);
          ++p;
        } else {
          cp = kReplacement;
        }
      } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
        cp = kReplacement;
      }
    } else if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      cp = kReplacement;
    }
    AppendUTF8(utf8_, cp);
    ++codePoints_;
  }
}

KOLVString::KOLVString(int number) : utf8_(std::to_string(number)), codePoints_(utf8_.size()) {}

unsigned int KOLVString::hashCode() const {
  std::uint32_t hash = 2166136261u;
  for (const char c : utf8_) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

KOLVResult KOLVString::convertToUTF8(char* buffer, int size) const {
  if (buffer == nullptr || size < 1) {
    return KOLVResult::Failure("no room for the terminator");
  }
  if (utf8_.size() >= static_cast<std::size_t>(size)) {
    buffer[0] = '\0';
    return KOLVResult::Failure("text does not fit the buffer");
  }
  std::memcpy(buffer, utf8_.data(), utf8_.size() + 1);
  return KOLVResult();
}

std::wstring KOLVString::ToWide() const {
  std::wstring out;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8_.c_str());
  while (*p) {
    const char32_t cp = DecodeOne(p);  // utf8_ is valid, so every sequence decodes
    if (sizeof(wchar_t) == 2 && cp >= 0x10000) {
      out += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(cp);
    }
  }
  return out;
}
