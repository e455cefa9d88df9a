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

// Families of declared encoding names, as Xerces knows them; kUnread for encodings in which
// the markup of a rules file is not ASCII bytes (EBCDIC) or not one byte a character of
// markup (UTF-7, ISO-2022): the checks could not see their markup.
enum class Declared { kNone, kUtf8, kUtf16, kUtf16BE, kUtf16LE, kUcs4, kUnread, kOther };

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

// The EBCDIC code pages, as the transcoder names them (IBM037, CP1140, ibm-1047, ...).
constexpr unsigned kEbcdicCodePages[] = {
    37,    273,   277,   278,   280,   284,   285,   290,   297,   420,   423,   424,   500,
    803,   833,   836,   838,   870,   871,   875,   880,   905,   918,   924,   930,   933,
    935,   937,   939,   1025,  1026,  1027,  1047,  1097,  1112,  1122,  1123,  1130,  1132,
    1137,  1140,  1141,  1142,  1143,  1144,  1145,  1146,  1147,  1148,  1149,  1153,  1154,
    1155,  1156,  1157,  1158,  1159,  1160,  1164,  1364,  1371,  1388,  1390,  1399,  4971,
    5123,  8482,  9027,  12712, 16684, 16804, 20273, 20277, 20278, 20280, 20284, 20285, 20290,
    20297, 20420, 20423, 20424, 20833, 20838, 20871, 20880, 20905, 20924, 21025};

// A code page name (IBM037, IBM-1047, CP500, CCSID1140, X-IBM1047, ibm-37_P100-1995) of an
// EBCDIC code page: its number, and whatever the transcoder's name adds after it.
bool IsEbcdicCodePage(std::string_view name) {
  for (const char* prefix : {"X-", ""}) {
    if (!KOLVStartsWith(name, prefix)) {
      continue;
    }
    const std::string_view rest = name.substr(std::string_view(prefix).size());
    for (const char* kind : {"IBM-", "IBM", "CP", "CCSID", "WINDOWS-"}) {
      if (!KOLVStartsWith(rest, kind)) {
        continue;
      }
      unsigned number = 0;
      std::size_t digits = 0;
      for (char c : rest.substr(std::string_view(kind).size())) {
        if (c < '0' || c > '9' || number > 100000) {
          break;
        }
        number = number * 10 + static_cast<unsigned>(c - '0');
        ++digits;
      }
      return digits > 0 && std::find(std::begin(kEbcdicCodePages), std::end(kEbcdicCodePages),
                                     number) != std::end(kEbcdicCodePages);
    }
  }
  return false;
}

bool IsUnread(std::string_view name) {
  for (const char* start : {"EBCDIC", "X-EBCDIC", "UTF-EBCDIC", "UTF-7", "UTF7", "ISO-2022",
                            "ISO2022", "CSISO2022", "X-ISO-2022", "HZ", "SCSU", "BOCU"}) {
    if (KOLVStartsWith(name, start)) {
      return true;
    }
  }
  return IsEbcdicCodePage(name);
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
  return IsUnread(name) ? Declared::kUnread : Declared::kOther;
}

// The first bytes of a UCS-4 file (with or without a byte order mark, either byte order) or of
// an EBCDIC one ("<?xm").
constexpr std::size_t kUnreadPatternBytes = 4;
bool IsUnreadPattern(std::string_view bytes) {
  for (const char* pattern :
       {"\0\0\xFE\xFF", "\xFF\xFE\0\0", "\0\0\0<", "<\0\0\0", "\x4C\x6F\xA7\x94"}) {
    if (KOLVStartsWith(bytes, {pattern, kUnreadPatternBytes})) {
      return true;
    }
  }
  return false;
}

// The byte order marks, with the encoding each names; a UCS-4 mark starts as the UTF-16LE one,
// so the start is matched against the UCS-4 patterns first.
struct Mark {
  std::string_view bytes;
  const char* encoding;
};
constexpr Mark kUtf8Mark{"\xEF\xBB\xBF", "UTF-8"};
constexpr Mark kUtf16BEMark{"\xFE\xFF", "UTF-16BE"};
constexpr Mark kUtf16LEMark{"\xFF\xFE", "UTF-16LE"};

const Mark* MarkOf(std::string_view start) {
  if (IsUnreadPattern(start)) {
    return nullptr;
  }
  for (const Mark* mark : {&kUtf8Mark, &kUtf16BEMark, &kUtf16LEMark}) {
    if (KOLVStartsWith(start, mark->bytes)) {
      return mark;
    }
  }
  return nullptr;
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
    case Fault::kUnreadEncoding:
      return "an encoding rules files are not read in (UCS-4, EBCDIC, UTF-7, ISO-2022): save the "
             "file as UTF-8";
  }
  return "";
}

const char* KOLVEncodingCheck::Describe(Oddity oddity) {
  switch (oddity) {
    case Oddity::kUtf8DeclaredUtf16:
      return "the file is UTF-8 but declares UTF-16, and is read as UTF-8: declare "
             "encoding=\"UTF-8\"";
    case Oddity::kBomOverridesDeclaration:
      return "the byte order mark names another encoding than the declaration, and the file is "
             "read as the mark says: declare the encoding the mark names";
    case Oddity::kNulPadding:
      return "NUL bytes at the end of the file, where reading stops: remove them";
    case Oddity::kStrayUtf16Byte:
      return "a stray byte after the last UTF-16 character, which is not read: remove it";
    case Oddity::kOddities:
      break;
  }
  return "";
}

const char* KOLVEncodingCheck::ByteOrderMark(const void* bytes, std::size_t size) {
  const Mark* mark =
      MarkOf(std::string_view(static_cast<const char*>(bytes), std::min(size, kPrefixBytes)));
  return mark != nullptr ? mark->encoding : nullptr;
}

std::string KOLVEncodingCheck::Explain(Oddity oddity) const {
  if (oddity != Oddity::kBomOverridesDeclaration) {
    return Describe(oddity);
  }
  const bool utf8 = form_ == Form::kUtf8;
  return std::string("the byte order mark says ") + markEncoding_ + ", the declaration " +
         std::string(declaration_.Encoding()) +
         ": the file is read as the mark says; declare encoding=\"" + (utf8 ? "UTF-8" : "UTF-16") +
         "\"";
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
    if (prefixSize_ < kPrefixBytes) {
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
  if (result_.Ok() && !declaration_.Done()) {
    declaration_.Finish();
    ApplyDeclaration();
  }
  if (!result_.Ok()) {
    return false;
  }
  if (needed_ > 0) {
    result_ = leadAt_;
    result_.fault = Fault::kTruncatedUtf8;
  } else if (highSurrogate_) {
    result_ = highAt_;
    result_.fault = Fault::kUnpairedUtf16Surrogate;
  } else if (halfUnit_) {
    Note(Oddity::kStrayUtf16Byte, {Fault::kNone, offset_ - 1, line_, column_});
  }
  return result_.Ok();
}

void KOLVEncodingCheck::Decide() {
  // The byte order mark or the byte pattern of "<?" tells the form of the bytes; the
  // declaration, read as the bytes are checked, may then still refine or refuse it.
  const std::string_view b(reinterpret_cast<const char*>(prefix_), prefixSize_);
  auto starts = [b](const char* bytes, std::size_t n) { return KOLVStartsWith(b, {bytes, n}); };
  if (IsUnreadPattern(b)) {
    Fail(Fault::kUnreadEncoding, 0, 1, 1);
    return;
  }
  const Mark* mark = MarkOf(b);
  bom_ = mark != nullptr ? mark->bytes.size() : 0;
  markEncoding_ = mark != nullptr ? mark->encoding : nullptr;
  form_ = mark == &kUtf16BEMark || starts("\0<\0?", 4)   ? Form::kUtf16BE
          : mark == &kUtf16LEMark || starts("<\0?\0", 4) ? Form::kUtf16LE
                                                         : Form::kUtf8;
  offset_ = bom_;  // a byte order mark takes no column
  CheckBytes(prefix_ + bom_, prefixSize_ - bom_);
}

void KOLVEncodingCheck::ApplyDeclaration() {
  const Declared declared =
      declaration_.Declares() ? Classify(declaration_.Encoding()) : Declared::kNone;
  Fault contradiction = Fault::kNone;
  if (form_ == Form::kUtf8) {
    if (declared == Declared::kNone || declared == Declared::kUtf8) {
      return;
    }
    if (IsUtf16(declared)) {
      // 8-bit bytes declared UTF-16 are read as UTF-8 all the same.
      Note(Oddity::kUtf8DeclaredUtf16, {Fault::kNone, bom_, 1, 1});  // at the declaration
      return;
    }
    if (bom_ != 0 && declared == Declared::kOther) {
      // The mark wins (the parser is made to read UTF-8), so the bytes stay strict UTF-8.
      Note(Oddity::kBomOverridesDeclaration, {Fault::kNone, bom_, 1, 1});
      return;
    }
    contradiction = declared == Declared::kUnread ? Fault::kUnreadEncoding
                    : bom_ != 0                   ? Fault::kBomContradictsDeclaration
                    : declared == Declared::kUcs4 ? Fault::kBytesContradictDeclaration
                                                  : Fault::kNone;
    if (contradiction == Fault::kNone) {
      form_ = Form::kNoNul;  // the rest of the file, after the ASCII of the declaration
      return;
    }
  } else {
    const Declared wrongOrder = form_ == Form::kUtf16BE ? Declared::kUtf16LE : Declared::kUtf16BE;
    if (declared == Declared::kNone || (IsUtf16(declared) && declared != wrongOrder)) {
      return;
    }
    if (bom_ != 0 && (declared == Declared::kUtf8 || declared == Declared::kOther)) {
      Note(Oddity::kBomOverridesDeclaration, {Fault::kNone, bom_, 1, 1});
      return;
    }
    contradiction =
        bom_ != 0 ? Fault::kBomContradictsDeclaration : Fault::kBytesContradictDeclaration;
  }
  const KOLVXmlDeclaration::Place& at = declaration_.NameAt();
  Fail(contradiction, at.offset, at.line, at.column);
}

void KOLVEncodingCheck::CheckBytes(const unsigned char* p, std::size_t size) {
  switch (form_) {
    case Form::kUtf8: {
      // The end of the declaration may turn the rest of the bytes into another form.
      const std::size_t checked = CheckUtf8(p, size);
      if (checked < size && result_.Ok()) {
        CheckBytes(p + checked, size - checked);
      }
      break;
    }
    case Form::kUtf16BE:
    case Form::kUtf16LE:
      CheckUtf16(p, size);
      break;
    case Form::kNoNul:
      CheckNoNul(p, size);
      break;
    case Form::kUndecided:
      break;
  }
}

std::size_t KOLVEncodingCheck::CheckUtf8(const unsigned char* p, std::size_t size) {
  const unsigned char* const start = p;
  const unsigned char* const end = p + size;
  while (p < end && result_.Ok() && form_ == Form::kUtf8) {
    if (padding_) {
      p = CheckPadding(p, end);
      continue;
    }
    if (needed_ == 0 && declaration_.Done()) {
      const std::size_t run = CheckPrintable(p, end);
      if (run > 0) {
        p += run;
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
        break;
      }
      low_ = 0x80;
      high_ = 0xBF;
      if (--needed_ == 0) {
        // Any character that is not a line end, beyond U+FFFF for a four-byte sequence.
        Advance(lead_ >= 0xF0 ? 0x10000 : 0x80);
      }
    } else if (c == 0) {
      Nul(offset_);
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
  return static_cast<std::size_t>(p - start);
}

void KOLVEncodingCheck::CheckUtf16(const unsigned char* p, std::size_t size) {
  const bool bigEndian = form_ == Form::kUtf16BE;
  const unsigned char* const end = p + size;
  for (; p < end && result_.Ok(); ++p, ++offset_) {
    if (padding_) {
      CheckPadding(p, end);
      return;
    }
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
    Nul(at);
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
  const unsigned char* const end = p + size;
  while (p < end && result_.Ok()) {
    if (padding_) {
      CheckPadding(p, end);
      return;
    }
    // This form begins after the declaration, which has been read by then.
    if (const std::size_t run = CheckPrintable(p, end)) {
      p += run;
      continue;
    }
    if (*p == 0) {
      Nul(offset_);
    } else {
      Advance(*p);
    }
    ++p;
    ++offset_;
  }
}

std::size_t KOLVEncodingCheck::CheckPrintable(const unsigned char* p, const unsigned char* end) {
  const KOLVStartTagCount::Run run = tags_.TakePrintable(p, static_cast<std::size_t>(end - p));
  if (run.length == 0) {
    return 0;
  }
  offset_ += run.length;
  column_ += run.length;
  afterCr_ = false;
  if (run.passed) {
    // At the quote that opened the value past the limit: the last character taken.
    Fail(Fault::kTooManyAttributes, offset_ - 1, line_, column_ - 1);
  }
  return run.length;
}

void KOLVEncodingCheck::Nul(std::uint64_t at) {
  padding_ = true;
  Note(Oddity::kNulPadding, {Fault::kNone, at, line_, column_});
}

const unsigned char* KOLVEncodingCheck::CheckPadding(const unsigned char* p,
                                                     const unsigned char* end) {
  const unsigned char* const nul = p;
  while (p < end && *p == 0) {
    ++p;
  }
  offset_ += static_cast<std::uint64_t>(p - nul);
  if (p < end) {
    // Not padding: the parser would stop at the NUL and leave the bytes after it unread.
    result_ = GetOddity(Oddity::kNulPadding);
    result_.fault = Fault::kNulByte;
  }
  return p;
}

void KOLVEncodingCheck::Note(Oddity oddity, const Result& place) {
  Result& noted = oddities_[static_cast<int>(oddity)];
  if (noted.line == 0) {
    noted = place;
  }
}

void KOLVEncodingCheck::Advance(char32_t c) {
  if (c == '\n' && afterCr_) {
    afterCr_ = false;  // the LF of a CR LF pair
    return;
  }
  afterCr_ = c == '\r';
  CountMarkup(c);
  if (!declaration_.Done() && declaration_.Take(c, {CharOffset(), line_, column_})) {
    ApplyDeclaration();
  }
  if (c == '\n' || c == '\r') {
    ++line_;
    column_ = 1;
  } else {
    ++column_;
  }
}

void KOLVEncodingCheck::CountMarkup(char32_t c) {
  if (!tags_.Take(c)) {
    FailHere(Fault::kTooManyAttributes, CharOffset());
  }
}

std::uint64_t KOLVEncodingCheck::CharOffset() const {
  // In UTF-16 the character began a byte before the one being checked.
  const bool utf16 = form_ == Form::kUtf16BE || form_ == Form::kUtf16LE;
  return offset_ - (utf16 ? 1 : 0);
}

void KOLVEncodingCheck::Fail(Fault fault, std::uint64_t offset, std::uint64_t line,
                             std::uint64_t column) {
  result_ = Result{fault, offset, line, column};
}
