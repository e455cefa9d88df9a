// Checks the bytes of a rules file against the encoding they are written in, before any parser
// sees them: UTF-8 (with or without a byte order mark, declared or not) must be strict UTF-8,
// UTF-16 must have paired surrogates, and a byte pattern must agree with the encoding that the
// XML declaration names. A byte order mark decides the encoding over a declaration of an 8-bit
// encoding (the parser is told to read the file so: ByteOrderMark), as editors and .NET write
// a UTF-8 file that still declares ISO-8859-1. Other declared 8-bit encodings are only checked
// for NUL bytes; UCS-4, EBCDIC and the other encodings in which markup is not ASCII are refused,
// so that every file the parser reads passes the same checks. A NUL byte is refused unless only
// NUL bytes follow it (padding, where the parser stops reading). What the parser reads intact
// though it is odd (UTF-8 declared as UTF-16, a byte order mark over an 8-bit declaration,
// padding, a stray byte after UTF-16 text) is kept as an oddity for a warning. The XML declaration
// is read wherever it ends (KOLVXmlDeclaration), and it counts the attributes of each start tag
// (KOLVStartTagCount). The bytes may come in chunks of any size. One object per file, one thread;
// it allocates nothing and keeps no pointer into what it is fed.
#ifndef KOLV_ENCODING_CHECK_H
#define KOLV_ENCODING_CHECK_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "KOLVStartTagCount.h"
#include "KOLVXmlDeclaration.h"

class KOLVEncodingCheck {
 public:
  // What is wrong with the bytes. Each kind has a message for rule authors (Describe).
  enum class Fault {
    kNone,
    kNulByte,                     // a NUL byte (in UTF-16, the character U+0000) before other
                                  // bytes, or in a file the parser refuses
    kInvalidUtf8Byte,             // a byte that never occurs in UTF-8 (F5 to FF)
    kStrayUtf8Continuation,       // a continuation byte (80 to BF) that no lead byte opened
    kTruncatedUtf8,               // a lead byte not followed by all its continuation bytes
    kOverlongUtf8,                // a character in more bytes than it needs (C0, C1, ...)
    kUtf8Surrogate,               // U+D800 to U+DFFF written in UTF-8
    kUtf8BeyondUnicode,           // a code point above U+10FFFF
    kOddUtf16Length,              // UTF-16 ending in half a code unit, in a file the parser
                                  // refuses (else kStrayUtf16Byte); never a result of Check
    kUnpairedUtf16Surrogate,      // a high surrogate without its low one, or the reverse
    kTooManyAttributes,           // a start tag past the limit of attributes on one element
    kBomContradictsDeclaration,   // a byte order mark of another encoding than a declared
                                  // 16- or 32-bit one
    kBytesContradictDeclaration,  // 8-bit bytes declared UCS-4, or UTF-16 declared otherwise
    kUnreadEncoding               // UCS-4, EBCDIC, or another encoding whose markup is not ASCII
  };

  // What the parser reads intact though the bytes are odd. Each has a message (Describe).
  enum class Oddity {
    kUtf8DeclaredUtf16,        // UTF-8 bytes (with or without a byte order mark) declared UTF-16
    kBomOverridesDeclaration,  // a byte order mark under a declared 8-bit encoding (UTF-8
                               // included for a UTF-16 mark): read as the mark says
    kNulPadding,      // NUL bytes (in UTF-16, U+0000) from somewhere to the end of the file
    kStrayUtf16Byte,  // UTF-16 ending in half a code unit
    kOddities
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
  // Plain words for an oddity and how to mend it, for a rule author.
  static const char* Describe(Oddity oddity);
  // The encoding that a byte order mark at the start of `bytes` names, as Xerces knows it
  // ("UTF-8", "UTF-16LE", "UTF-16BE"); null for none, and for the start of a UCS-4 file. The
  // first kStartBytes tell (fewer are taken as they are).
  static constexpr std::size_t kStartBytes = 4;
  static const char* ByteOrderMark(const void* bytes, std::size_t size);

  KOLVEncodingCheck() = default;

  // Checks the next `size` bytes of the file. Returns false once a fault is known (then
  // GetResult holds it and further bytes are ignored).
  bool Feed(const void* bytes, std::size_t size);
  // Marks the end of the file: a sequence left open is a fault. Returns GetResult().Ok().
  bool Finish();
  // The first fault so far; kNone while the bytes are good.
  const Result& GetResult() const { return result_; }
  // Where `oddity` was first met (its fault is kNone); line 0 while it has not been.
  const Result& GetOddity(Oddity oddity) const { return oddities_[static_cast<int>(oddity)]; }
  // The characters of attribute values that the start tags checked so far write themselves
  // (KOLVStartTagCount::ValueText): what the parser's values hold beyond them, entities made.
  std::uint64_t AttributeText() const { return tags_.ValueText(); }
  // The words of Describe(oddity) for this file: for kBomOverridesDeclaration, with the
  // encodings that the byte order mark and the declaration name.
  std::string Explain(Oddity oddity) const;

 private:
  // How the bytes are checked, once the start of the file has told.
  enum class Form { kUndecided, kUtf8, kUtf16BE, kUtf16LE, kNoNul };

  // Decides the form by the byte order mark or the byte pattern of the first kPrefixBytes.
  void Decide();
  // The declaration has been read: the form it leaves, or the fault of a contradiction.
  void ApplyDeclaration();
  void CheckBytes(const unsigned char* p, std::size_t size);
  // Returns the bytes checked: all, unless the declaration ends and changes the form.
  std::size_t CheckUtf8(const unsigned char* p, std::size_t size);
  void CheckUtf16(const unsigned char* p, std::size_t size);
  void CheckNoNul(const unsigned char* p, std::size_t size);
  // Checks the run of printable ASCII at `p` (no line end, NUL or multi-byte character), which
  // only the start-tag count needs to see, once the declaration has been read; returns its
  // length. Nearly all of a rules file passes here.
  std::size_t CheckPrintable(const unsigned char* p, const unsigned char* end);
  void CheckUtf16Unit(char16_t unit);
  // A NUL at `at`: padding, unless a byte other than NUL follows (see CheckPadding).
  void Nul(std::uint64_t at);
  // In padding: skips the NUL bytes at `p`, and fails at the first NUL if another byte comes.
  const unsigned char* CheckPadding(const unsigned char* p, const unsigned char* end);
  void Note(Oddity oddity, const Result& place);
  // The offset of the first byte of the character being counted.
  std::uint64_t CharOffset() const;
  // Counts one character, `c` (any code point above 0x7F stands for every such character of
  // the same plane or planes: U+0080 for the first plane, U+10000 for the others).
  void Advance(char32_t c);
  void CountMarkup(char32_t c);
  void Fail(Fault fault, std::uint64_t offset, std::uint64_t line, std::uint64_t column);
  void FailHere(Fault fault, std::uint64_t offset) { Fail(fault, offset, line_, column_); }

  // The file's first bytes, kept until the form is decided: enough for any byte order mark and
  // for the byte patterns of "<?" in UTF-16, UCS-4 and EBCDIC.
  static constexpr std::size_t kPrefixBytes = kStartBytes;
  unsigned char prefix_[kPrefixBytes];
  std::size_t prefixSize_ = 0;
  std::size_t bom_ = 0;                 // the byte order mark's bytes
  const char* markEncoding_ = nullptr;  // what it names (ByteOrderMark); null for none
  KOLVXmlDeclaration declaration_;
  Form form_ = Form::kUndecided;
  Result result_;

  std::uint64_t offset_ = 0;  // of the next byte to check
  std::uint64_t line_ = 1;    // of the next character
  std::uint64_t column_ = 1;
  bool afterCr_ = false;  // the last character was a CR (a following LF ends no line)

  KOLVStartTagCount tags_;
  bool padding_ = false;  // a NUL has come; only NUL bytes may follow
  Result oddities_[static_cast<int>(Oddity::kOddities)];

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
