// UTF-16 to UTF-8, written out here rather than through Xerces' transcoders or the locale's
// code page: the text is taken as UTF-8 to make a KOLVString, so a code page other than UTF-8
// would corrupt every value beyond ASCII, and a transcoder allocates.
#include "KOLVUtf8Text.h"

#include <xercesc/util/XMLUni.hpp>

bool KOLVUtf8Text::Encode(const XMLCh* text, char* buffer, std::size_t size) {
  std::size_t used = 0;
  for (const XMLCh* p = text ? text : xercesc::XMLUni::fgZeroLenString; *p != 0; ++p) {
    char32_t c = *p;
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (*++p - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    const std::size_t length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (used + length >= size) {
      buffer[used] = '\0';
      return false;
    }
    if (length == 1) {
      buffer[used++] = static_cast<char>(c);
      continue;
    }
    static const unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    for (std::size_t i = length; i-- > 1;) {
      buffer[used + i] = static_cast<char>(0x80 | (c & 0x3F));
      c >>= 6;
    }
    buffer[used] = static_cast<char>(kLead[length] | c);
    used += length;
  }
  buffer[used] = '\0';
  return true;
}

KOLVUtf8Text KOLVUtf8Text::Whole(const XMLCh* text) {
  KOLVUtf8Text result;
  if (!Encode(text, result.bytes_, sizeof result.bytes_)) {
    result.bytes_[0] = '\0';
  }
  return result;
}

KOLVUtf8Text KOLVUtf8Text::Prefix(const XMLCh* text) {
  KOLVUtf8Text result;
  Encode(text, result.bytes_, sizeof result.bytes_);
  return result;
}
