// The encoding check of rules files. The start of the file (its byte order mark, or the byte
// pattern of "<?", and the XML declaration) decides how the rest is checked; the check then
// runs once over every byte, with a fast path for runs of printable ASCII, which is nearly all
// of a rules file.
#include "KOLVEncodingCheck.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "KOLVTextPieces.h"

namespace {

// The start-tag count: a state machine over the few characters that open and close markup,
// enough to tell the attribute values of a start tag from the quotes of comments, processing
// instructions, CDATA sections and the DOCTYPE. In a well-formed document each attribute has
// one quoted value, so the values opened in one start tag are its attributes.
enum Class : std::uint8_t {
  kOther,
  kLess,
  kGreater,
  kQuote,
  kApostrophe,
  kExclamation,
  kQuestion,
  kSlash,
  kDash,
  kOpenBracket,
  kCloseBracket,
  kClasses
};

constexpr Class ClassOf(char32_t c) {
  switch (c) {
    case '<':
      return kLess;
    case '>':
      return kGreater;
    case '"':
      return kQuote;
    case '\'':
      return kApostrophe;
    case '!':
      return kExclamation;
    case '?':
      return kQuestion;
    case '/':
      return kSlash;
    case '-':
      return kDash;
    case '[':
      return kOpenBracket;
    case ']':
      return kCloseBracket;
    default:
      return kOther;
  }
}

// In a comment or processing instruction of the DOCTYPE's internal subset the same states
// exist again, returning to the subset instead of the text.
enum State : std::uint8_t {
  kText,
  kOpen,
  kTag,
  kInQuotes,
  kInApostrophes,
  kEndTag,
  kPi,
  kPiEnd,
  kBang,
  kCommentOpen,
  kComment,
  kCommentDash,
  kCommentEnd,
  kCData,
  kCDataBracket,
  kCDataEnd,
  kDoctype,
  kDoctypeQuotes,
  kDoctypeApostrophes,
  kSubset,
  kSubsetQuotes,
  kSubsetApostrophes,
  kSubsetOpen,
  kSubsetBang,
  kSubsetCommentOpen,
  kSubsetComment,
  kSubsetCommentDash,
  kSubsetCommentEnd,
  kSubsetPi,
  kSubsetPiEnd,
  kStates
};

// A transition's flags, beside the next state: a start tag begins, or one of its values opens.
constexpr std::uint8_t kStartTag = 0x40;
constexpr std::uint8_t kValue = 0x80;
constexpr std::uint8_t kStateBits = 0x3F;
static_assert(kStates <= kStateBits, "flags above the states");

struct Transitions {
  std::uint8_t next[kStates][kClasses] = {};
  bool plain[kStates][256] = {};  // bytes that leave the state as it is and need no other look
};

constexpr Transitions MakeTransitions() {
  Transitions t;
  // Every state stays on every class but those listed; `other` is where a state goes on the
  // classes not listed, for states that last one character.
  auto all = [&t](State from, State to) {
    for (int c = 0; c < kClasses; ++c) {
      t.next[from][c] = to;
    }
  };
  auto on = [&t](State from, Class c, std::uint8_t to) { t.next[from][c] = to; };
  // A literal in quotes or apostrophes from `from` and back; `flag` marks its opening.
  auto quoted = [&](State from, State quotes, State apostrophes, std::uint8_t flag) {
    on(from, kQuote, quotes | flag);
    on(from, kApostrophe, apostrophes | flag);
    on(quotes, kQuote, from);
    on(apostrophes, kApostrophe, from);
  };
  // "<?" seen: to "?>", then to `after`.
  auto pi = [&](State body, State end, State after) {
    on(body, kQuestion, end);
    all(end, body);
    on(end, kQuestion, end);
    on(end, kGreater, after);
  };
  // From `body` to the end of markup closed by two `c` and ">" ("-->", "]]>"), then to `after`.
  auto closedBy = [&](State body, Class c, State once, State twice, State after) {
    on(body, c, once);
    all(once, body);
    on(once, c, twice);
    all(twice, body);
    on(twice, c, twice);
    on(twice, kGreater, after);
  };
  // "<!-" seen: one more "-", then to "-->", then to `after`.
  auto comment = [&](State open, State body, State dash, State end, State after) {
    all(open, body);
    closedBy(body, kDash, dash, end, after);
  };
  for (int s = 0; s < kStates; ++s) {
    all(static_cast<State>(s), static_cast<State>(s));
  }
  on(kText, kLess, kOpen | kStartTag);
  all(kOpen, kTag);
  on(kOpen, kExclamation, kBang);
  on(kOpen, kQuestion, kPi);
  on(kOpen, kSlash, kEndTag);
  quoted(kTag, kInQuotes, kInApostrophes, kValue);
  on(kTag, kGreater, kText);
  on(kEndTag, kGreater, kText);
  pi(kPi, kPiEnd, kText);
  all(kBang, kDoctype);
  on(kBang, kDash, kCommentOpen);
  on(kBang, kOpenBracket, kCData);
  comment(kCommentOpen, kComment, kCommentDash, kCommentEnd, kText);
  closedBy(kCData, kCloseBracket, kCDataBracket, kCDataEnd, kText);
  quoted(kDoctype, kDoctypeQuotes, kDoctypeApostrophes, 0);
  on(kDoctype, kOpenBracket, kSubset);
  on(kDoctype, kGreater, kText);
  quoted(kSubset, kSubsetQuotes, kSubsetApostrophes, 0);
  on(kSubset, kLess, kSubsetOpen);
  on(kSubset, kCloseBracket, kDoctype);
  all(kSubsetOpen, kSubset);
  on(kSubsetOpen, kExclamation, kSubsetBang);
  on(kSubsetOpen, kQuestion, kSubsetPi);
  all(kSubsetBang, kSubset);
  on(kSubsetBang, kDash, kSubsetCommentOpen);
  comment(kSubsetCommentOpen, kSubsetComment, kSubsetCommentDash, kSubsetCommentEnd, kSubset);
  pi(kSubsetPi, kSubsetPiEnd, kSubset);
  for (int s = 0; s < kStates; ++s) {
    for (int b = 0x20; b < 0x80; ++b) {
      t.plain[s][b] = t.next[s][ClassOf(static_cast<char32_t>(b))] == s;
    }
  }
  return t;
}

constexpr Transitions kTransitions = MakeTransitions();

// Families of declared encoding names, as Xerces knows them.
enum class Declared { kNone, kUtf8, kUtf16, kUtf16BE, kUtf16LE, kUcs4, kOther };

// `name` in capitals, into `upper` (the first kNameBytes characters of it).
constexpr std::size_t kNameBytes = 32;
std::string_view Upper(std::string_view name, char (&upper)[kNameBytes]) {
  const std::size_t size = std::min(name.size(), kNameBytes);
  for (std::size_t i = 0; i < size; ++i) {
    const char c = name[i];
    upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return std::string_view(upper, size);
}

Declared Classify(std::string_view declared) {
  char buffer[kNameBytes];
  const std::string_view name = Upper(declared, buffer);
  if (name == "UTF-8" || name == "UTF8") {
    return Declared::kUtf8;
  }
  if (KOLVStartsWith(name, "UTF-16") || KOLVStartsWith(name, "UTF16") || name == "UCS-2" ||
      name == "ISO-10646-UCS-2") {
    return KOLVEndsWith(name, "BE")   ? Declared::kUtf16BE
           : KOLVEndsWith(name, "LE") ? Declared::kUtf16LE
                                      : Declared::kUtf16;
  }
  if (KOLVStartsWith(name, "UCS-4") || KOLVStartsWith(name, "UCS4") ||
      KOLVStartsWith(name, "UTF-32") || KOLVStartsWith(name, "ISO-10646-UCS-4")) {
    return Declared::kUcs4;
  }
  return Declared::kOther;
}

bool IsXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The index of the first character at or after `i` that is not XML white space.
std::size_t SkipSpace(std::string_view text, std::size_t i) {
  while (i < text.size() && IsXmlSpace(text[i])) {
    ++i;
  }
  return i;
}

// The encoding name of an XML declaration at the start of `text` (ASCII), and the index of its
// first character; kNone when there is no declaration or it names no encoding.
Declared DeclaredEncoding(std::string_view text, std::size_t& at) {
  if (!KOLVStartsWith(text, "<?xml") || text.size() < 6 || !IsXmlSpace(text[5])) {
    return Declared::kNone;
  }
  const std::size_t end = text.find("?>");
  const std::size_t key = text.find("encoding", 5);
  if (key == std::string_view::npos || key > end) {
    return Declared::kNone;
  }
  std::size_t i = SkipSpace(text, key + 8);
  if (i >= text.size() || text[i] != '=') {
    return Declared::kNone;
  }
  i = SkipSpace(text, i + 1);
  if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) {
    return Declared::kNone;
  }
  const std::size_t close = text.find(text[i], i + 1);
  if (close == std::string_view::npos || close > end) {
    return Declared::kNone;
  }
  at = i + 1;
  return Classify(text.substr(at, close - at));
}

bool IsUtf16(Declared declared) {
  return declared == Declared::kUtf16 || declared == Declared::kUtf16BE ||
         declared == Declared::kUtf16LE;
}

}  // namespace

KOLVEncodingCheck::Result KOLVEncodingCheck::Check(const void* bytes, std::size_t size) {
  KOLVEncodingCheck check;
  check.Feed(bytes, size);
  check.Finish();
  return check.GetResult();
}

const char* KOLVEncodingCheck::Describe(Fault fault) {
  switch (fault) {
    case Fault::kNone:
      return "";
    case Fault::kNulByte:
      return "a NUL byte, which no XML document may hold";
    case Fault::kInvalidUtf8Byte:
      return "a byte that never occurs in UTF-8 (F5 to FF): save the file as UTF-8 or declare "
             "its encoding";
    case Fault::kStrayUtf8Continuation:
      return "a UTF-8 continuation byte without a lead byte: save the file as UTF-8 or declare "
             "its encoding";
    case Fault::kTruncatedUtf8:
      return "an incomplete UTF-8 sequence: save the file as UTF-8 or declare its encoding";
    case Fault::kOverlongUtf8:
      return "an overlong UTF-8 sequence (a character in more bytes than it needs)";
    case Fault::kUtf8Surrogate:
      return "a UTF-16 surrogate (U+D800 to U+DFFF) written in UTF-8";
    case Fault::kUtf8BeyondUnicode:
      return "a UTF-8 sequence for a code point above U+10FFFF";
    case Fault::kOddUtf16Length:
      return "UTF-16 text of odd length: the file ends in half a character";
    case Fault::kUnpairedUtf16Surrogate:
      return "an unpaired UTF-16 surrogate";
    case Fault::kTooManyAttributes:
      return "more attributes on one element than a rules file may have";
    case Fault::kBomContradictsDeclaration:
      return "a byte order mark that contradicts the encoding declaration: declare the encoding "
             "the file is in";
    case Fault::kBytesContradictDeclaration:
      return "bytes that contradict the encoding declaration: the file is not in the encoding it "
             "declares";
  }
  return "";
}

bool KOLVEncodingCheck::Feed(const void* bytes, std::size_t size) {
  if (!result_.Ok()) {
    return false;
  }
  const auto* p = static_cast<const unsigned char*>(bytes);
  if (form_ == Form::kUndecided) {
    const std::size_t take = std::min(size, kPrefixBytes - prefixSize_);
    std::memcpy(prefix_ + prefixSize_, p, take);
    prefixSize_ += take;
    p += take;
    size -= take;
    if (prefixSize_ < kPrefixBytes && DecisionEnd() > prefixSize_) {
      return true;
    }
    Decide();
  }
  CheckBytes(p, size);
  return result_.Ok();
}

bool KOLVEncodingCheck::Finish() {
  if (form_ == Form::kUndecided) {
    Decide();
  }
  if (!result_.Ok()) {
    return false;
  }
  if (needed_ > 0) {
    result_ = leadAt_;
    result_.fault = Fault::kTruncatedUtf8;
  } else if (halfUnit_) {
    FailHere(Fault::kOddUtf16Length, offset_ - 1);
  } else if (highSurrogate_) {
    result_ = highAt_;
    result_.fault = Fault::kUnpairedUtf16Surrogate;
  }
  return result_.Ok();
}

std::size_t KOLVEncodingCheck::DecisionEnd() const {
  const void* close = std::memchr(prefix_, '>', prefixSize_);
  return close == nullptr
             ? kNoEnd
             : static_cast<std::size_t>(static_cast<const unsigned char*>(close) - prefix_) + 2;
}

void KOLVEncodingCheck::Decide() {
  // Only the bytes up to the first '>', however many more have come, so that the decision is
  // the same for every chunking of the file.
  const std::size_t deciding = std::min(DecisionEnd(), prefixSize_);
  const std::string_view b(reinterpret_cast<const char*>(prefix_), deciding);
  auto starts = [b](const char* bytes, std::size_t n) { return KOLVStartsWith(b, {bytes, n}); };
  std::size_t bom = 0;
  Form byBytes = Form::kUtf8;  // what the bytes say
  bool eightBit = true;
  if (starts("\0\0\xFE\xFF", 4) || starts("\xFF\xFE\0\0", 4) || starts("\0\0\0<", 4) ||
      starts("<\0\0\0", 4) || starts("\x4C\x6F\xA7\x94", 4)) {
    form_ = Form::kUnchecked;  // UCS-4 or EBCDIC: the parser's own decoders judge these
    return;
  }
  if (starts("\xEF\xBB\xBF", 3)) {
    bom = 3;
  } else if (starts("\xFE\xFF", 2) || starts("\0<\0?", 4)) {
    bom = b[0] == '\0' ? 0 : 2;
    byBytes = Form::kUtf16BE;
    eightBit = false;
  } else if (starts("\xFF\xFE", 2) || starts("<\0?\0", 4)) {
    bom = b[0] == '<' ? 0 : 2;
    byBytes = Form::kUtf16LE;
    eightBit = false;
  }

  // The declaration as ASCII text, one character per code unit.
  char ascii[kPrefixBytes];
  std::size_t length = 0;
  const std::size_t unit = eightBit ? 1 : 2;
  const std::size_t low = byBytes == Form::kUtf16BE ? 1 : 0;
  for (std::size_t i = bom; i + unit <= b.size(); i += unit) {
    const unsigned char c = static_cast<unsigned char>(b[i + low]);
    if (c == 0 || c >= 0x80 || (unit == 2 && b[i + 1 - low] != '\0')) {
      break;
    }
    ascii[length++] = static_cast<char>(c);
  }
  const std::string_view text(ascii, length);
  std::size_t at = 0;
  const Declared declared = DeclaredEncoding(text, at);

  Fault contradiction = Fault::kNone;
  form_ = byBytes;
  if (eightBit) {
    if (declared == Declared::kNone || declared == Declared::kUtf8) {
      form_ = Form::kUtf8;
    } else if (bom != 0) {
      contradiction = Fault::kBomContradictsDeclaration;
    } else if (IsUtf16(declared) || declared == Declared::kUcs4) {
      contradiction = Fault::kBytesContradictDeclaration;
    } else {
      form_ = Form::kNoNul;
    }
  } else {
    const Declared wrongOrder = byBytes == Form::kUtf16BE ? Declared::kUtf16LE : Declared::kUtf16BE;
    if (declared != Declared::kNone && (!IsUtf16(declared) || declared == wrongOrder)) {
      contradiction =
          bom != 0 ? Fault::kBomContradictsDeclaration : Fault::kBytesContradictDeclaration;
    }
  }
  if (contradiction != Fault::kNone) {
    // At the declared name: the declaration is ASCII, one character per code unit.
    for (std::size_t i = 0; i < at; ++i) {
      Advance(static_cast<unsigned char>(text[i]));
    }
    FailHere(contradiction, bom + at * unit);
    return;
  }
  offset_ = bom;  // a byte order mark takes no column
  CheckBytes(prefix_ + bom, prefixSize_ - bom);
}

void KOLVEncodingCheck::CheckBytes(const unsigned char* p, std::size_t size) {
  switch (form_) {
    case Form::kUtf8:
      CheckUtf8(p, size);
      break;
    case Form::kUtf16BE:
    case Form::kUtf16LE:
      CheckUtf16(p, size);
      break;
    case Form::kNoNul:
      CheckNoNul(p, size);
      break;
    case Form::kUndecided:
    case Form::kUnchecked:
      break;
  }
}

void KOLVEncodingCheck::CheckUtf8(const unsigned char* p, std::size_t size) {
  const unsigned char* const end = p + size;
  while (p < end && result_.Ok()) {
    if (needed_ == 0) {
      // A run of printable ASCII that the start-tag count need not see: no line end, NUL or
      // multi-byte character. Nearly all of a rules file passes here.
      const bool* plain = kTransitions.plain[markup_];
      const unsigned char* run = p;
      while (run < end && plain[*run]) {
        ++run;
      }
      if (run != p) {
        offset_ += static_cast<std::uint64_t>(run - p);
        column_ += static_cast<std::uint64_t>(run - p);
        afterCr_ = false;
        p = run;
        continue;
      }
    }
    const unsigned char c = *p;
    if (needed_ > 0) {
      if (c < low_ || c > high_) {
        // A continuation byte out of the lead's range tells what the sequence would have been.
        const bool second = low_ != 0x80 || high_ != 0xBF;
        const Fault fault = !second || c < 0x80 || c > 0xBF ? Fault::kTruncatedUtf8
                            : lead_ == 0xED                 ? Fault::kUtf8Surrogate
                            : lead_ == 0xF4                 ? Fault::kUtf8BeyondUnicode
                                                            : Fault::kOverlongUtf8;
        Fail(fault, leadAt_.offset, leadAt_.line, leadAt_.column);
        return;
      }
      low_ = 0x80;
      high_ = 0xBF;
      if (--needed_ == 0) {
        Advance(0x80);  // any character that is not a line end
      }
    } else if (c == 0) {
      FailHere(Fault::kNulByte, offset_);
    } else if (c < 0x80) {
      Advance(c);
    } else if (c < 0xC0) {
      FailHere(Fault::kStrayUtf8Continuation, offset_);
    } else if (c < 0xC2) {
      FailHere(Fault::kOverlongUtf8, offset_);
    } else if (c < 0xF5) {
      lead_ = c;
      leadAt_ = Result{Fault::kNone, offset_, line_, column_};
      needed_ = c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
      low_ = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
      high_ = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
    } else {
      FailHere(Fault::kInvalidUtf8Byte, offset_);
    }
    ++p;
    ++offset_;
  }
}

void KOLVEncodingCheck::CheckUtf16(const unsigned char* p, std::size_t size) {
  const bool bigEndian = form_ == Form::kUtf16BE;
  for (const unsigned char* const end = p + size; p < end && result_.Ok(); ++p, ++offset_) {
    if (!halfUnit_) {
      firstByte_ = *p;
      halfUnit_ = true;
      continue;
    }
    halfUnit_ = false;
    const unsigned high = bigEndian ? firstByte_ : *p;
    const unsigned low = bigEndian ? *p : firstByte_;
    CheckUtf16Unit(static_cast<char16_t>(high << 8 | low));
  }
}

void KOLVEncodingCheck::CheckUtf16Unit(char16_t unit) {
  const std::uint64_t at = offset_ - 1;  // the unit's first byte
  const bool isHigh = unit >= 0xD800 && unit <= 0xDBFF;
  const bool isLow = unit >= 0xDC00 && unit <= 0xDFFF;
  if (highSurrogate_) {
    if (!isLow) {
      result_ = highAt_;
      result_.fault = Fault::kUnpairedUtf16Surrogate;
      return;
    }
    highSurrogate_ = false;
    Advance(0x10000);
  } else if (unit == 0) {
    FailHere(Fault::kNulByte, at);
  } else if (isHigh) {
    highSurrogate_ = true;
    highAt_ = Result{Fault::kNone, at, line_, column_};
  } else if (isLow) {
    FailHere(Fault::kUnpairedUtf16Surrogate, at);
  } else {
    Advance(unit);
  }
}

void KOLVEncodingCheck::CheckNoNul(const unsigned char* p, std::size_t size) {
  for (const unsigned char* const end = p + size; p < end && result_.Ok(); ++p, ++offset_) {
    if (*p == 0) {
      FailHere(Fault::kNulByte, offset_);
    } else {
      Advance(*p);
    }
  }
}

void KOLVEncodingCheck::Advance(char32_t c) {
  if (c == '\n' && afterCr_) {
    afterCr_ = false;  // the LF of a CR LF pair
    return;
  }
  afterCr_ = c == '\r';
  CountMarkup(c);
  if (c == '\n' || c == '\r') {
    ++line_;
    column_ = 1;
  } else {
    ++column_;
  }
}

void KOLVEncodingCheck::CountMarkup(char32_t c) {
  const std::uint8_t next = kTransitions.next[markup_][ClassOf(c)];
  markup_ = next & kStateBits;
  if (next & kStartTag) {
    attributes_ = 0;
  } else if ((next & kValue) && ++attributes_ > kMaxAttributes) {
    // In UTF-16 the character began a byte before the one being checked.
    const bool utf16 = form_ == Form::kUtf16BE || form_ == Form::kUtf16LE;
    FailHere(Fault::kTooManyAttributes, offset_ - (utf16 ? 1 : 0));
  }
}

void KOLVEncodingCheck::Fail(Fault fault, std::uint64_t offset, std::uint64_t line,
                             std::uint64_t column) {
  result_ = Result{fault, offset, line, column};
}
