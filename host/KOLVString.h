// The host's string: an immutable-by-default Unicode text held as valid UTF-8. Every
// constructor yields the same representation for the same characters, so equality, order and
// hash agree whichever way a string was made. A value type: copies are independent; one
// object may be read from several threads, but not written while being read.
#ifndef KOLV_STRING_H
#define KOLV_STRING_H

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "KOLVHostExport.h"
#include "KOLVResult.h"

class KOLVHOST_EXPORT KOLVString {
 public:
  // The empty string; never allocates.
  KOLVString() = default;

  // Text in the named encoding. Only "UTF-8" is known (any letter case, with or without the
  // dash); any other name throws std::invalid_argument. Malformed UTF-8 becomes U+FFFD, one
  // per maximal subpart as Unicode recommends: a truncated sequence or a stray byte gives
  // one, an overlong form, a surrogate or a code point above U+10FFFF one per byte, since no
  // prefix of those could have been valid. Nothing is read past the terminating zero. A null
  // `text` is the empty string.
  KOLVString(const char* text, const char* encoding);

  // Wide text: UTF-32 where wchar_t has 32 bits, UTF-16 where it has 16 (Windows).
  // Unpaired surrogates and values above U+10FFFF become U+FFFD. A null `text` is empty.
  KOLVString(const wchar_t* text);  // NOLINT(google-explicit-constructor): host interface

  // The decimal text of `number`, e.g. "0" or "-17".
  explicit KOLVString(int number);

  KOLVString(const KOLVString& other) = default;
  // A moved-from string is the empty string (the cached length must follow the text).
  KOLVString(KOLVString&& other) noexcept
      : utf8_(std::move(other.utf8_)), codePoints_(std::exchange(other.codePoints_, 0)) {
    other.utf8_.clear();
  }
  KOLVString& operator=(const KOLVString& other) = default;
  KOLVString& operator=(KOLVString&& other) noexcept {
    if (this != &other) {
      utf8_ = std::move(other.utf8_);
      codePoints_ = std::exchange(other.codePoints_, 0);
      other.utf8_.clear();
    }
    return *this;
  }
  // Inline: strings are made and dropped on the hot path of every event.
  virtual ~KOLVString() = default;

  // True exactly when both hold the same characters.
  bool operator==(const KOLVString& other) const {
    return utf8_.size() == other.utf8_.size() && utf8_.compare(other.utf8_) == 0;
  }
  bool operator!=(const KOLVString& other) const { return !(*this == other); }

  // Strict weak (in fact total) order: by Unicode code point, character by character (the
  // order of the UTF-8 bytes as unsigned values). Compared inline byte by byte: the keys of
  // ordered maps are short and usually differ within the first bytes.
  bool operator<(const KOLVString& other) const {
    const std::size_t size = utf8_.size();
    const std::size_t otherSize = other.utf8_.size();
    const auto* a = reinterpret_cast<const unsigned char*>(utf8_.data());
    const auto* b = reinterpret_cast<const unsigned char*>(other.utf8_.data());
    const std::size_t common = size < otherSize ? size : otherSize;
    for (std::size_t i = 0; i < common; ++i) {
      if (a[i] != b[i])
        return a[i] < b[i];
    }
    return size < otherSize;
  }

  // 32-bit FNV-1a over the UTF-8 bytes; equal strings give equal codes.
  unsigned int hashCode() const;

  // The number of Unicode characters (code points): 0 exactly for the empty string.
  int length() const { return static_cast<int>(codePoints_); }

  // Writes the text as zero-terminated UTF-8 into `buffer`, never more than `size` bytes.
  // When the text and its terminator do not fit, writes an empty string (when `size` > 0)
  // and returns a failure; a character is never cut in half. A null buffer or a size below 1
  // writes nothing and fails.
  KOLVResult convertToUTF8(char* buffer, int size) const;

  // Host-side conveniences beyond the interface the library uses.
  const std::string& ToUTF8() const { return utf8_; }
  std::wstring ToWide() const;
  bool IsEmpty() const { return utf8_.empty(); }

 private:
  std::string utf8_;            // always valid UTF-8
  std::size_t codePoints_ = 0;  // number of code points in utf8_
};

// Hash of every unordered map keyed by KOLVString: the standard hash of the 32-bit code.
struct KOLVHOST_EXPORT KOLVStringHasher {
  std::size_t operator()(const KOLVString& text) const {
    return std::hash<unsigned int>()(text.hashCode());
  }
};

// Key equality of every unordered map keyed by KOLVString.
struct KOLVHOST_EXPORT KOLVStringEquals {
  bool operator()(const KOLVString& a, const KOLVString& b) const { return a == b; }
};

#endif
