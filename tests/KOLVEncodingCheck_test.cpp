// The encoding check of rules files: a table of byte strings, each with the first fault the
// check must find (kind, offset, line and column) or none, or the oddity it must note there;
// every row is checked whole and fed in chunks of several sizes, which must give the same
// answer.
#include "KOLVEncodingCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>

#include "CaseName.h"

namespace {

using Fault = KOLVEncodingCheck::Fault;
using Oddity = KOLVEncodingCheck::Oddity;
constexpr Oddity kNoOddity = Oddity::kOddities;

struct Case {
  const char* name;
  std::string bytes;
  Fault fault;
  std::uint64_t offset, line, column;  // of the fault, or of the oddity; unused for neither
  Oddity oddity = kNoOddity;           // noted, where no fault is found
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << c.name;
}

std::string Utf16LE(const std::u16string& text, bool bom = true) {
  std::string bytes = bom ? "\xFF\xFE" : "";
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

std::string Utf16BE(const std::u16string& text, bool bom = true) {
  std::string bytes = bom ? "\xFE\xFF" : "";
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit >> 8);
    bytes += static_cast<char>(unit & 0xFF);
  }
  return bytes;
}

const std::string kDecl8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string kDecl16 = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n";
const std::string kLong(100, 'a');  // past the first chunk and the fast path's words

// `count` attributes a0='' b1="" a2='' ... in the form `<e ...>`.
std::string Attributes(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += i % 2 ? " b" + std::to_string(i) + "=\"\"" : " a" + std::to_string(i) + "=''";
  }
  return text;
}
const std::string kTooMany = Attributes(65);
const std::string kPastLimit = "<r>\n<e" + kTooMany + "/></r>";
const std::string kAfterDoctype = "<!DOCTYPE r [<!-- ' --><?p \"?>]><r" + kTooMany + "/>";
const std::u16string kUtf16PastLimit(kAfterDoctype.begin(), kAfterDoctype.end());
// Where the value past the limit opens: the attribute a64.
std::uint64_t Opening(const std::string& text) {
  return text.find(" a64=") + 5;
}
// 65 quoted values in every place that is not a start tag.
const std::string kQuotes = std::string(130, '"') + std::string(130, '\'');

const Case kCases[] = {
    // Good files.
    {"ASCII without declaration", "<MergeSet/>", Fault::kNone, 0, 0, 0},
    {"UTF-8 of every length", "<a b=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\"/>",
     Fault::kNone, 0, 0, 0},
    {"UTF-8 with BOM and declaration", "\xEF\xBB\xBF" + kDecl8 + "<a/>", Fault::kNone, 0, 0, 0},
    {"declaration in lower case", "<?xml version='1.0' encoding='utf-8'?><a/>", Fault::kNone, 0, 0,
     0},
    {"Latin-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b=\"\xE9\xFF\"/>",
     Fault::kNone, 0, 0, 0},
    {"UTF-16LE with BOM",
     Utf16LE(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a b=\"\xD83D\xDE00\"/>"), Fault::kNone,
     0, 0, 0},
    {"UTF-16BE with BOM, no declaration", Utf16BE(u"<a b=\"\x00E9\"/>"), Fault::kNone, 0, 0, 0},
    {"UTF-16LE without BOM", Utf16LE(u"<?xml version=\"1.0\" encoding=\"UTF-16LE\"?><a/>", false),
     Fault::kNone, 0, 0, 0},
    {"empty file", "", Fault::kNone, 0, 0, 0},
    {"Shift_JIS declared", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a b=\"\x82\xA0\"/>",
     Fault::kNone, 0, 0, 0},
    {"DOS code page declared", "<?xml version=\"1.0\" encoding=\"IBM437\"?><a/>", Fault::kNone, 0,
     0, 0},

    // Strict UTF-8: the first bad byte, at its line and column (characters, not bytes).
    {"F5 lead byte past the first 32 bytes", "<MergeSet><Selection S3D\xF5\x80\x80\x80Type=\"P\"/>",
     Fault::kInvalidUtf8Byte, 24, 1, 25},
    {"FF byte after a long line", "<a b=\"" + kLong + "\xFF\"/>", Fault::kInvalidUtf8Byte, 106, 1,
     107},
    {"columns count characters", "<a b=\"\xC3\xA9\xC3\xA9\xFE\"/>", Fault::kInvalidUtf8Byte, 10, 1,
     9},
    {"lines end at LF, CR and CR LF", "<a>\n\r\r\n  \xC0\xAF</a>", Fault::kOverlongUtf8, 9, 4, 3},
    {"stray continuation byte", "<a>\x80</a>", Fault::kStrayUtf8Continuation, 3, 1, 4},
    {"overlong three-byte form", "<a>\xE0\x80\xAF</a>", Fault::kOverlongUtf8, 3, 1, 4},
    {"overlong four-byte form", "<a>\xF0\x8F\xBF\xBF</a>", Fault::kOverlongUtf8, 3, 1, 4},
    {"surrogate in UTF-8", "<a>\xED\xA0\x80</a>", Fault::kUtf8Surrogate, 3, 1, 4},
    {"beyond U+10FFFF", "<a>\xF4\x90\x80\x80</a>", Fault::kUtf8BeyondUnicode, 3, 1, 4},
    {"lead byte cut by ASCII", "<a>\xE2\x82<</a>", Fault::kTruncatedUtf8, 3, 1, 4},
    {"lead byte at the end of the file", "<a/>\xF0\x9F\x98", Fault::kTruncatedUtf8, 4, 1, 5},
    // NUL bytes: padding to the end of the file, where the parser stops, is an oddity; a NUL
    // before other bytes is a fault.
    {"NUL after the root element", "<a/>" + std::string(64, '\0'), Fault::kNone, 4, 1, 5,
     Oddity::kNulPadding},
    {"NUL at the end of a long line", kLong + std::string(1, '\0'), Fault::kNone, 100, 1, 101,
     Oddity::kNulPadding},
    {"NUL at the end of a Latin-1 file",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>\n" + std::string(1, '\0'), Fault::kNone,
     48, 2, 1, Oddity::kNulPadding},
    {"NUL before an element", "<a>\n<b/>" + std::string(3, '\0') + "</a>", Fault::kNulByte, 8, 2,
     5},
    {"padding, then a byte", "<a/>" + std::string(9, '\0') + "x", Fault::kNulByte, 4, 1, 5},
    {"NUL before a Latin-1 byte",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>" + std::string(1, '\0') + "\xE9",
     Fault::kNulByte, 47, 1, 48},
    {"a declaration cut by the first >",
     "<?xml version=\"1.0\" encoding=\"UTF><a b=\"\xC0\xA9\" encoding=\"ISO-8859-1\"?>",
     Fault::kOverlongUtf8, 40, 1, 41},
    {"Latin-1 bytes read as UTF-8", "<a>\n\n\nx=\"caf\xE9\"</a>", Fault::kTruncatedUtf8, 12, 4, 7},

    // UTF-16.
    {"unpaired high surrogate", Utf16LE(u"<a b=\"\xD800\"/>"), Fault::kUnpairedUtf16Surrogate, 14,
     1, 7},
    {"lone low surrogate", Utf16BE(u"<a>\xDC00</a>"), Fault::kUnpairedUtf16Surrogate, 8, 1, 4},
    {"high surrogate at the end", Utf16LE(u"<a/>\xDBFF"), Fault::kUnpairedUtf16Surrogate, 10, 1, 5},
    {"odd length", Utf16LE(u"<a/>") + "x", Fault::kNone, 10, 1, 5, Oddity::kStrayUtf16Byte},
    {"U+0000 at the end of UTF-16", Utf16LE(u"<a/>") + std::string(2, '\0'), Fault::kNone, 10, 1, 5,
     Oddity::kNulPadding},
    {"U+0000 before UTF-16 text", Utf16LE(u"<a>") + std::string(2, '\0') + Utf16LE(u"</a>", false),
     Fault::kNulByte, 8, 1, 4},

    // Attributes of a start tag: at the quote that opens the value past the limit.
    {"attributes at the limit", "<e" + Attributes(64) + "/>", Fault::kNone, 0, 0, 0},
    {"attributes past the limit", kPastLimit, Fault::kTooManyAttributes, Opening(kPastLimit), 2,
     Opening(kPastLimit) - 3},
    {"values holding quotes and >",
     "<e" + Attributes(63) + " q='\">\"\"'/><f" + Attributes(64) + ">", Fault::kNone, 0, 0, 0},
    {"quotes outside start tags",
     "<?xml version='1.0'?><!DOCTYPE r [<!ENTITY x '<e" + kTooMany + "/>'><!-- " + kQuotes +
         " --><?p " + kQuotes + "?><!ATTLIST r a CDATA \"" + kQuotes.substr(0, 65) + "\">]><r>" +
         kQuotes + "<!--" + kQuotes + "--><![CDATA[<e" + kTooMany + ">]]><?p " + kQuotes +
         "?></r " + kQuotes + ">",
     Fault::kNone, 0, 0, 0},
    {"after a DOCTYPE", kAfterDoctype, Fault::kTooManyAttributes, Opening(kAfterDoctype), 1,
     Opening(kAfterDoctype) + 1},
    {"in UTF-16", Utf16LE(kUtf16PastLimit), Fault::kTooManyAttributes,
     2 + 2 * Opening(kAfterDoctype), 1, Opening(kAfterDoctype) + 1},

    // Byte order marks and byte patterns against the declaration: at the declared name.
    // UTF-8 declared UTF-16 is read as UTF-8: an oddity, at the declaration.
    {"UTF-8 BOM, UTF-16 declared", "\xEF\xBB\xBF" + kDecl16 + "<a/>", Fault::kNone, 3, 1, 1,
     Oddity::kUtf8DeclaredUtf16},
    // A mark over an 8-bit declaration wins (the parser reads the file as the mark says): an
    // oddity at the declaration, and the bytes are checked as the mark's encoding.
    {"UTF-8 BOM, Latin-1 declared",
     "\xEF\xBB\xBF<?xml version=\"1.0\"\n encoding=\"ISO-8859-1\"?><a b=\"Stra\xC3\x9F"
     "e\"/>",
     Fault::kNone, 3, 1, 1, Oddity::kBomOverridesDeclaration},
    {"UTF-8 BOM, US-ASCII declared", "\xEF\xBB\xBF<?xml version='1.0' encoding='US-ASCII'?><a/>",
     Fault::kNone, 3, 1, 1, Oddity::kBomOverridesDeclaration},
    {"UTF-8 BOM, Shift_JIS declared", "\xEF\xBB\xBF<?xml version='1.0' encoding='Shift_JIS'?><a/>",
     Fault::kNone, 3, 1, 1, Oddity::kBomOverridesDeclaration},
    {"UTF-8 BOM over windows-1252 bytes",
     "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1252\"?><a b=\"\xE9\"/>",
     Fault::kTruncatedUtf8, 54, 1, 52},
    {"UTF-16 BOM, UTF-8 declared", Utf16LE(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"),
     Fault::kNone, 2, 1, 1, Oddity::kBomOverridesDeclaration},
    {"UTF-16BE BOM, Latin-1 declared",
     Utf16BE(u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b=\"\xD83D\xDE00\"/>"),
     Fault::kNone, 2, 1, 1, Oddity::kBomOverridesDeclaration},
    // A 32-bit declaration, or one the check cannot read, is no 8-bit one: refused.
    {"UTF-8 BOM, UCS-4 declared", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UCS-4\"?><a/>",
     Fault::kBomContradictsDeclaration, 33, 1, 31},
    {"UTF-16 BOM, EBCDIC declared", Utf16LE(u"<?xml version=\"1.0\" encoding=\"IBM037\"?><a/>"),
     Fault::kBomContradictsDeclaration, 62, 1, 31},
    {"UTF-16LE BOM, UTF-16BE declared",
     Utf16LE(u"<?xml version=\"1.0\" encoding=\"UTF-16BE\"?><a/>"),
     Fault::kBomContradictsDeclaration, 62, 1, 31},
    {"UTF-16 declared over UTF-8 bytes", kDecl16 + "<a/>", Fault::kNone, 0, 1, 1,
     Oddity::kUtf8DeclaredUtf16},
    {"UCS-2 declared over UTF-8 bytes", "<?xml version='1.0' encoding='UCS-2'?><a/>", Fault::kNone,
     0, 1, 1, Oddity::kUtf8DeclaredUtf16},
    {"UCS-4 declared over UTF-8 bytes", "<?xml version=\"1.0\" encoding=\"UCS-4\"?><a/>",
     Fault::kBytesContradictDeclaration, 30, 1, 31},
    {"UTF-8 declared over UTF-16 bytes",
     Utf16BE(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", false),
     Fault::kBytesContradictDeclaration, 60, 1, 31},

    // Encodings whose markup the check cannot see: refused, at the start or the declared name.
    {"UCS-4 by its bytes", std::string("\0\0\0<\0\0\0a", 8), Fault::kUnreadEncoding, 0, 1, 1},
    {"UCS-4 by its BOM", std::string("\xFF\xFE\0\0<\0\0\0", 8), Fault::kUnreadEncoding, 0, 1, 1},
    {"EBCDIC by its bytes", "\x4C\x6F\xA7\x94\x93\x40", Fault::kUnreadEncoding, 0, 1, 1},
    {"EBCDIC declared", "<?xml version=\"1.0\" encoding=\"IBM037\"?><a/>", Fault::kUnreadEncoding,
     30, 1, 31},
    {"EBCDIC code page by number", "<?xml version=\"1.0\" encoding=\"ibm-1047\"?><a/>",
     Fault::kUnreadEncoding, 30, 1, 31},
    {"EBCDIC code page by its full name",
     "<?xml version=\"1.0\" encoding=\"ibm-37_P100-1995\"?><a/>", Fault::kUnreadEncoding, 30, 1,
     31},
    {"UTF-7 declared", "<?xml version=\"1.0\" encoding=\"UTF-7\"?><a/>", Fault::kUnreadEncoding, 30,
     1, 31},
    {"ISO-2022-JP declared", "<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?><a/>",
     Fault::kUnreadEncoding, 30, 1, 31},
    // The declaration is read wherever it ends.
    {"declaration past 1,024 bytes",
     "<?xml version=\"1.0\"" + std::string(1100, ' ') + "encoding=\"IBM037\"?><a/>",
     Fault::kUnreadEncoding, 1129, 1, 1130},
    {"declaration over many lines",
     "<?xml version=\"1.0\"" + std::string(600, '\n') + "encoding=\"UTF-16\"" +
         std::string(600, '\n') + "?><a/>",
     Fault::kNone, 0, 1, 1, Oddity::kUtf8DeclaredUtf16},
    {"Latin-1 after a long declaration",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"" + std::string(2000, ' ') + "?><a b=\"\xE9\"/>",
     Fault::kNone, 0, 0, 0},
};

class EncodingCheckTest : public testing::TestWithParam<std::tuple<Case, std::size_t>> {};

TEST_P(EncodingCheckTest, FindsTheFirstFaultInAnyChunking) {
  const Case& c = std::get<0>(GetParam());
  const std::size_t chunk = std::get<1>(GetParam());
  KOLVEncodingCheck check;
  for (std::size_t at = 0; at < c.bytes.size(); at += chunk) {
    check.Feed(c.bytes.data() + at, std::min(chunk, c.bytes.size() - at));
  }
  check.Finish();
  const KOLVEncodingCheck::Result& got = check.GetResult();
  EXPECT_EQ(got.fault, c.fault) << KOLVEncodingCheck::Describe(got.fault);
  if (c.fault != Fault::kNone) {
    EXPECT_EQ(got.offset, c.offset);
    EXPECT_EQ(got.line, c.line);
    EXPECT_EQ(got.column, c.column);
  }
  for (int i = 0; i < static_cast<int>(kNoOddity) && c.fault == Fault::kNone; ++i) {
    const auto oddity = static_cast<Oddity>(i);
    const KOLVEncodingCheck::Result& noted = check.GetOddity(oddity);
    if (oddity != c.oddity) {
      EXPECT_EQ(noted.line, 0u) << KOLVEncodingCheck::Describe(oddity);
      continue;
    }
    EXPECT_EQ(noted.offset, c.offset) << KOLVEncodingCheck::Describe(oddity);
    EXPECT_EQ(noted.line, c.line);
    EXPECT_EQ(noted.column, c.column);
  }
  const KOLVEncodingCheck::Result whole = KOLVEncodingCheck::Check(c.bytes.data(), c.bytes.size());
  EXPECT_EQ(whole.fault, got.fault);
  EXPECT_EQ(whole.offset, got.offset);
}

// One byte at a time, a few odd sizes that split sequences and words, and all at once.
INSTANTIATE_TEST_SUITE_P(Bytes, EncodingCheckTest,
                         testing::Combine(testing::ValuesIn(kCases),
                                          testing::Values(1, 3, 7, 1 << 20)),
                         [](const auto& info) {
                           return kolv_test::CaseName(std::get<0>(info.param).name) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

// The byte order mark that decides how the parser reads the file, from the file's first bytes.
TEST(EncodingCheck, ByteOrderMarkNamesTheEncodingXercesReads) {
  const struct {
    std::string start;
    const char* encoding;  // null for none
  } kStarts[] = {
      {"\xEF\xBB\xBF<", "UTF-8"},
      {"\xFE\xFF\0<", "UTF-16BE"},
      {"\xFF\xFE<\0", "UTF-16LE"},
      {"\xEF\xBB\xBF", "UTF-8"},
      {std::string("\xFF\xFE\0\0", 4), nullptr},  // UCS-4, little-endian
      {"<?xm", nullptr},
      {std::string("\0<\0?", 4), nullptr},
      {"\xEF\xBB", nullptr},
      {"", nullptr},
  };
  for (const auto& c : kStarts) {
    const char* got = KOLVEncodingCheck::ByteOrderMark(c.start.data(), c.start.size());
    EXPECT_EQ(got ? std::string(got) : "none", c.encoding ? c.encoding : "none")
        << testing::PrintToString(c.start);
  }
}

// The warning for a mark over a declaration names both, and what to declare.
TEST(EncodingCheck, ExplainsAMarkOverADeclarationWithBothNames) {
  const struct {
    std::string bytes;
    const char* words;
  } kFiles[] = {
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>",
       "the byte order mark says UTF-8, the declaration ISO-8859-1: the file is read as the mark "
       "says; declare encoding=\"UTF-8\""},
      {Utf16BE(u"<?xml version='1.0' encoding='windows-1252'?><a/>"),
       "the byte order mark says UTF-16BE, the declaration windows-1252: the file is read as the "
       "mark says; declare encoding=\"UTF-16\""},
  };
  for (const auto& file : kFiles) {
    KOLVEncodingCheck check;
    check.Feed(file.bytes.data(), file.bytes.size());
    ASSERT_TRUE(check.Finish());
    EXPECT_EQ(check.Explain(Oddity::kBomOverridesDeclaration), file.words);
    EXPECT_EQ(check.Explain(Oddity::kNulPadding), KOLVEncodingCheck::Describe(Oddity::kNulPadding));
  }
}

// The characters that the start tags write in their attribute values, as the parser keeps
// them: whatever the encoding and however the bytes come, in short values and in values longer
// than the check takes at once.
TEST(EncodingCheck, CountsTheTextOfAttributeValues) {
  const std::string kValue(40, 'v');
  const struct {
    const char* name;
    std::string bytes;
    std::uint64_t text;
  } kFiles[] = {
      {"quotes and apostrophes", "<a b=\"xy\" c='z'/>", 3},
      {"markup inside values", "<a b=\"'<>/!?-[]\" c='\"\"'/>", 11},
      {"long values", "<a b=\"" + kValue + "\"><c d='" + kValue + kValue + "'/></a>", 120},
      {"predefined entities and character references", "<a b=\"x&lt;y&amp;&quot;\" c='&#65;'/>", 7},
      {"a reference to an entity of the DOCTYPE", "<a b=\"" + kValue + "&ent;" + kValue + "\"/>",
       80},
      {"a long reference name", "<a b=\"&" + kValue + ";\"/>", 0},
      {"a line end in a value", "<a b=\"x\r\ny\"/>", 3},
      {"a character beyond U+FFFF", "<a b=\"\xF0\x9F\x98\x80\xC3\xA9\"/>", 3},
      {"no start tag", "<!-- \"" + kValue + "\" --><?p \"x\"?><a>\"" + kValue + "\"</a>", 0},
      {"Latin-1 declared",
       "<?xml version='1.0' encoding='ISO-8859-1'?><a b=\"" + kValue + "\xE9&lt;\"/>", 42},
      {"UTF-16", Utf16LE(u"<a b=\"x&lt;\xD83D\xDE00\" c='" + std::u16string(40, u'v') + u"'/>"),
       44},
  };
  for (const auto& file : kFiles) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{5}, std::size_t{17}, file.bytes.size()}) {
      KOLVEncodingCheck check;
      for (std::size_t at = 0; at < file.bytes.size(); at += chunk) {
        check.Feed(file.bytes.data() + at, std::min(chunk, file.bytes.size() - at));
      }
      ASSERT_TRUE(check.Finish()) << file.name;
      EXPECT_EQ(check.AttributeText(), file.text) << file.name << ", chunks of " << chunk;
    }
  }
}

// Bytes after the first fault are not looked at: the result stays that of the first.
TEST(EncodingCheck, KeepsTheFirstFault) {
  KOLVEncodingCheck check;
  EXPECT_FALSE(check.Feed("<a>\xFF", 4));
  EXPECT_FALSE(check.Feed(std::string(8, '\0').data(), 8));
  EXPECT_FALSE(check.Finish());
  EXPECT_EQ(check.GetResult().fault, Fault::kInvalidUtf8Byte);
  EXPECT_EQ(check.GetResult().offset, 3u);
}

}  // namespace
