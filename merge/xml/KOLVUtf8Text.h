// XML text (UTF-16) as UTF-8 in a buffer of fixed size, for attribute values and parser
// messages: no allocation, so it serves inside an exception handler too. Plain value type,
// one thread at a time; it owns its bytes.
#ifndef KOLV_UTF8_TEXT_H
#define KOLV_UTF8_TEXT_H

#include <cstddef>

#include <xercesc/util/XercesDefs.hpp>

#include "KOLVString.h"

class KOLVUtf8Text {
 public:
  // The longest text kept, in UTF-8 bytes, and the room it takes with the terminator.
  static constexpr std::size_t kMaxBytes = 127;
  static constexpr std::size_t kCapacity = kMaxBytes + 1;

  // Writes `text` (null reads as empty) as zero-terminated UTF-8 into `buffer` of `size` bytes,
  // whole characters only; an unpaired surrogate becomes U+FFFD. Returns false when the text
  // did not fit whole: the buffer then holds the characters that did.
  static bool Encode(const XMLCh* text, char* buffer, std::size_t size);

  // Empty text.
  KOLVUtf8Text() = default;

  // `text` whole, or empty when it takes more than 127 bytes: two long values that share
  // their first 127 bytes must not become one key.
  static KOLVUtf8Text Whole(const XMLCh* text);
  // As much of `text` as fits, for messages.
  static KOLVUtf8Text Prefix(const XMLCh* text);

  bool IsEmpty() const { return bytes_[0] == '\0'; }
  const char* Get() const { return bytes_; }
  KOLVString ToString() const { return KOLVString(bytes_, "UTF-8"); }

 private:
  char bytes_[kCapacity] = {};
};

#endif
