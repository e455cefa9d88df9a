// Checks the bytes of a rules file against the encoding they are written in, before any parser
// sees them: UTF-8 (with or without a byte order mark, declared or not) must be strict UTF-8
// without NUL bytes, UTF-16 must have an even length and paired surrogates, and a byte order
// mark or byte pattern must agree with the encoding that the XML declaration names. Other
// declared 8-bit encodings are only checked for NUL bytes; UCS-4 and EBCDIC files are left to
// the parser. The one thing of markup it looks at is the number of attributes of each start
// tag, so that an element with too many is refused before the parser gathers them (Xerces
// keeps hundreds of bytes per attribute of a start tag). The bytes may come in chunks of any
// size. One object per file, one thread; it
// allocates nothing and keeps no pointer into what it is fed.
#ifndef KOLV_ENCODING_CHECK_H
#define KOLV_ENCODING_CHECK_H

#include <cstddef>
#include <cstdint>

#include "KOLVRulesFileLimits.h"

class KOLVEncodingCheck {
 public:
  // What is wrong with the bytes. Each kind has a message for rule authors (Describe).
  enum class Fault {
    kNone,
    kNulByte,                    // a NUL byte (in UTF-16, the character U+0000)
    kInvalidUtf8Byte,            // a byte that never occurs in UTF-8 (F5 to FF)
    kStrayUtf8Continuation,      // a continuation byte (80 to BF) that no lead byte opened
    kTruncatedUtf8,              // a lead byte not followed by all its continuation bytes
    kOverlongUtf8,               // a character in more bytes than it needs (C0, C1, ...)
    kUtf8Surrogate,              // U+D800 to U+DFFF written in UTF-8
    kUtf8BeyondUnicode,          // a code point above U+10FFFF
    kOddUtf16Length,             // UTF-16 ending in half a code unit
    kUnpairedUtf16Surrogate,     // a high surrogate without its low one, or the reverse
    kTooManyAttributes,          // a start tag past the limit of attributes on one element
    kBomContradictsDeclaration,  // a byte order mark of another encoding than declared
    kBytesContradictDeclaration  // 8-bit bytes declared UTF-16 or UCS-4, or the reverse
  };

  // The first fault and where it lies: the offset of its first byte in the file, and the line
  // and column (from 1) of the character there. Lines end at LF, CR or CR LF; a column counts
  // characters (a UTF-16 surrogate pair is one); a byte order mark takes no column.
  struct Result {
    Fault fault = Fault::kNone;
    std::uint64_t offset = 0;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    bool Ok() const { return fault == Fault::kNone; }
  };

  // Checks a whole file.
  static Result Check(const void* bytes, std::size_t size);

  // Plain words for a fault, for a rule author, at most 100 characters ("" for kNone).
  static const char* Describe(Fault fault);

  KOLVEncodingCheck() = default;

  // Checks the next `size` bytes of the file. Returns false once a fault is known (then
  // GetResult holds it and further bytes are ignored).
  bool Feed(const void* bytes, std::size_t size);
  // Marks the end of the file: a sequence left open is a fault. Returns GetResult().Ok().
  bool Finish();
  // The first fault so far; kNone while the bytes are good.
  const Result& GetResult() const { return result_; }

 private:
  static constexpr std::uint64_t kMaxAttributes = KOLVRulesFileLimits::kMaxAttributesPerElement;

  // How the bytes are checked, once the start of the file has told.
  enum class Form { kUndecided, kUtf8, kUtf16BE, kUtf16LE, kNoNul, kUnchecked };

  // Where the bytes that decide the form end: just past the first '>' and the byte after it
  // (in UTF-16 the other half of its code unit), for the XML declaration ends there at the
  // latest; kNoEnd while the prefix holds no '>'.
  static constexpr std::size_t kNoEnd = static_cast<std::size_t>(-1);
  std::size_t DecisionEnd() const;
  void Decide();
  void CheckBytes(const unsigned char* p, std::size_t size);
  void CheckUtf8(const unsigned char* p, std::size_t size);
  void CheckUtf16(const unsigned char* p, std::size_t size);
  void CheckNoNul(const unsigned char* p, std::size_t size);
  void CheckUtf16Unit(char16_t unit);
  // Counts one character, `c` (any code point above 0x7F stands for every such character).
  void Advance(char32_t c);
  void CountMarkup(char32_t c);
  void Fail(Fault fault, std::uint64_t offset, std::uint64_t line, std::uint64_t column);
  void FailHere(Fault fault, std::uint64_t offset) { Fail(fault, offset, line_, column_); }

  // The file's first bytes, kept until the form is decided.
  static constexpr std::size_t kPrefixBytes = 1024;
  unsigned char prefix_[kPrefixBytes];
  std::size_t prefixSize_ = 0;
  Form form_ = Form::kUndecided;
  Result result_;

  std::uint64_t offset_ = 0;  // of the next byte to check
  std::uint64_t line_ = 1;    // of the next character
  std::uint64_t column_ = 1;
  bool afterCr_ = false;  // the last character was a CR (a following LF ends no line)

  // The start-tag count.
  std::uint8_t markup_ = 0;       // its state (the states are the source's); 0 is in text
  std::uint64_t attributes_ = 0;  // of the start tag being read

  // UTF-8: the open sequence, if any.
  int needed_ = 0;                          // continuation bytes still to come
  unsigned char low_ = 0x80, high_ = 0xBF;  // the range of the next continuation byte
  unsigned char lead_ = 0;
  Result leadAt_;  // where the open sequence began

  // UTF-16: half a code unit, and a high surrogate waiting for its low one.
  bool halfUnit_ = false;
  unsigned char firstByte_ = 0;
  bool highSurrogate_ = false;
  Result highAt_;
};

#endif
