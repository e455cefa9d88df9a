#include "KOLVString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CaseName.h"

using namespace std::string_literals;

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Builds a string from `bytes` copied into a heap block of exactly bytes+terminator, so that
// the address sanitizer reports any read past the terminating zero. Bytes after an embedded
// zero stay in the block but must be ignored.
KOLVString FromExactBuffer(const std::string& bytes) {
  std::unique_ptr<char[]> block(new char[bytes.size() + 1]);
  std::memcpy(block.get(), bytes.data(), bytes.size());
  block[bytes.size()] = '\0';
  return KOLVString(block.get(), "UTF-8");
}

// Hex dump for failure messages.
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : bytes) {
    if (!out.empty())
      out += ' ';
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
  }
  return out;
}

// A test name for the bytes of a text: its hex digits, or "empty".
std::string HexName(const std::string& bytes) {
  std::string name;
  for (const char c : Hex(bytes))
    if (c != ' ')
      name += c;
  return name.empty() ? "empty" : "x" + name;
}

// The code points of wide text: UTF-32 where wchar_t has 32 bits, UTF-16 where it has 16
// (Windows), where a surrogate pair is one code point. The text must be well formed.
std::u32string CodePoints(const std::wstring& wide) {
  std::u32string out;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t cp = static_cast<char32_t>(wide[i]);
    if (sizeof(wchar_t) == 2 && cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size()) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(wide[++i]) - 0xDC00);
    }
    out += cp;
  }
  return out;
}

struct WellFormedCase {
  const char* name;
  std::string utf8;
  std::wstring wide;  // the same characters as wide text
};

const WellFormedCase kWellFormed[] = {
    {"empty", "", L""},
    {"ascii S3DType", "S3DType", L"S3DType"},
    {"ascii ComponentClass", "ComponentClass", L"ComponentClass"},
    {"two bytes", "\xC3\xA9", L"\u00E9"},               // 2 bytes
    {"three bytes", "\xE2\x82\xAC", L"\u20AC"},         // 3 bytes
    {"four bytes", "\xF0\x9D\x84\x9E", L"\U0001D11E"},  // 4 bytes
    {"one of each length",
     "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E"
     "z",
     L"a\u00E9\u20AC\U0001D11Ez"},
    {"first two byte", "\xC2\x80", L"\u0080"},            // first 2-byte
    {"last two byte", "\xDF\xBF", L"\u07FF"},             // last 2-byte
    {"first three byte", "\xE0\xA0\x80", L"\u0800"},      // first 3-byte
    {"below the surrogates", "\xED\x9F\xBF", L"\uD7FF"},  // just below the surrogates
    {"above the surrogates", "\xEE\x80\x80", L"\uE000"},  // just above the surrogates
    {"last three byte", "\xEF\xBF\xBF", L"\uFFFF"},       // last 3-byte
    {"replacement character held", "Anlage_M\xEF\xBF\xBDnchen", L"Anlage_M\uFFFDnchen"},
    {"first four byte", "\xF0\x90\x80\x80", L"\U00010000"},  // first 4-byte
    {"last code point", "\xF4\x8F\xBF\xBF", L"\U0010FFFF"},  // last code point
    {"delete character", "\x7F", L"\x7F"},
    // Non-ASCII after the first eight bytes and in the tail of a long text.
    {"two byte after eight", "abcdefghij\xC3\xA9", L"abcdefghij\u00E9"},
    {"three byte in a long tail",
     "abcdefgh"
     "abcdefgh"
     "\xE2\x82\xAC"
     "abcdefgh",
     L"abcdefghabcdefgh\u20ACabcdefgh"},
    // Sequences across the blocks of eight and sixteen bytes in which the text is checked.
    {"two byte across eight", "abcdefg\xC3\xA9", L"abcdefg\u00E9"},
    {"three byte across eight", "abcdef\xE2\x82\xAC", L"abcdef\u20AC"},
    {"three byte after seven", "abcdefg\xE2\x82\xACz", L"abcdefg\u20ACz"},
    {"two byte across sixteen", "abcdefghijklmno\xC3\xA9", L"abcdefghijklmno\u00E9"},
    {"three byte across sixteen", "abcdefghijklmn\xE2\x82\xAC", L"abcdefghijklmn\u20AC"},
    {"kanji after ascii",
     "xyz\xE9\x85\x8D\xE7\xAE\xA1\xE9\x83\xA8\xE5\x93\x81\xE5\xBC\x81\xE4\xBB\x95\xE5\x88\x87"
     "\xE5\xBC\x81\xE9\x85\x8D\xE7\xAE\xA1\xE9\x83\xA8",
     L"xyz\u914D\u7BA1\u90E8\u54C1\u5F01\u4ED5\u5207\u5F01\u914D\u7BA1\u90E8"},
    {"exactly eight bytes", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F",
     L"\u00E4\u00F6\u00FC\u00DF"},  // exactly 8 bytes
    {"german words",
     "Rohrleitungsst\xC3\xBC"
     "ck.\xC3\x9C"
     "bergangsst\xC3\xBC"
     "ck.Gr\xC3\xB6\xC3\x9F"
     "e",
     L"Rohrleitungsst\u00FCck.\u00DCbergangsst\u00FCck.Gr\u00F6\u00DFe"},
    {"kanji with dots",
     "\xE9\x85\x8D\xE7\xAE\xA1\xE9\x83\xA8\xE5\x93\x81.\xE5\xBC\x81.\xE4\xBB\x95\xE5\x88\x87"
     "\xE5\xBC\x81",
     L"\u914D\u7BA1\u90E8\u54C1.\u5F01.\u4ED5\u5207\u5F01"},
    // Leads whose first continuation has a narrower range, and four-byte sequences, in long
    // texts: Hangul (ED), Devanagari (E0), a musical symbol.
    {"hangul", "Pipe.\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4.Valve", L"Pipe.\uD55C\uAD6D\uC5B4.Valve"},
    {"devanagari", "Pipe.\xE0\xA4\x85\xE0\xA4\xAC.Valve", L"Pipe.\u0905\u092C.Valve"},
    {"musical symbol", "PipingComponent\xF0\x9D\x84\x9E", L"PipingComponent\U0001D11E"},
    // The longest text held inline, and the shortest on the heap.
    {"longest inline", std::string(47, 'p'), std::wstring(47, L'p')},
    {"shortest on the heap", std::string(48, 'p'), std::wstring(48, L'p')},
    {"three byte ending inline", std::string(45, 'p') + "\xE2\x82\xAC",
     std::wstring(45, L'p') + L"\u20AC"},
};

void PrintTo(const WellFormedCase& c, std::ostream* os) {
  *os << Hex(c.utf8);
}

class WellFormedTextTest : public ::testing::TestWithParam<WellFormedCase> {};

TEST_P(WellFormedTextTest, RoundTripsThroughUTF8AndWide) {
  const WellFormedCase& c = GetParam();
  SCOPED_TRACE("UTF-8 bytes: " + Hex(c.utf8));
  const KOLVString fromUtf8 = FromExactBuffer(c.utf8);
  const KOLVString fromWide(c.wide.c_str());

  EXPECT_EQ(fromUtf8.ToUTF8(), c.utf8);
  EXPECT_EQ(fromWide.ToUTF8(), c.utf8);
  EXPECT_EQ(fromUtf8.ToWide(), c.wide);
  EXPECT_EQ(fromUtf8.length(), static_cast<int>(CodePoints(c.wide).size()));
  EXPECT_TRUE(fromUtf8 == fromWide);
  EXPECT_EQ(fromUtf8.hashCode(), fromWide.hashCode());
  // Nothing was repaired, a U+FFFD of the text included.
  EXPECT_FALSE(fromUtf8.IsRepaired());
  EXPECT_FALSE(fromWide.IsRepaired());

  char buffer[256];
  ASSERT_TRUE(fromUtf8.convertToUTF8(buffer, sizeof buffer).Succeeded());
  EXPECT_EQ(std::string(buffer), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(KOLVStringTest, WellFormedTextTest, ::testing::ValuesIn(kWellFormed),
                         [](const ::testing::TestParamInfo<WellFormedCase>& info) {
                           return kolv_test::CaseName(info.param.name);
                         });

struct MalformedCase {
  const char* what;
  std::string input;
  std::string expected;  // UTF-8 after substitution
};

// One U+FFFD per maximal subpart: a truncated sequence gives one; a byte that cannot start or
// continue anything (including each byte of an overlong form, a surrogate or a code point
// above U+10FFFF) gives one each.
const MalformedCase kMalformed[] = {
    {"stray continuation", "\x80", kReplacement},
    {"stray continuation inside text",
     "a\x80"
     "b",
     "a" + kReplacement + "b"},
    {"two stray continuations", "\x80\xBF", kReplacement + kReplacement},
    {"invalid lead 0xFF", "\xFF", kReplacement},
    {"invalid lead 0xF5", "\xF5\x80\x80\x80",
     kReplacement + kReplacement + kReplacement + kReplacement},
    {"overlong 2-byte", "\xC0\xAF", kReplacement + kReplacement},
    {"overlong 2-byte 0xC1", "\xC1\xBF", kReplacement + kReplacement},
    {"overlong 3-byte", "\xE0\x80\xAF", kReplacement + kReplacement + kReplacement},
    {"overlong 4-byte", "\xF0\x80\x80\xAF",
     kReplacement + kReplacement + kReplacement + kReplacement},
    {"surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
    {"above U+10FFFF", "\xF4\x90\x80\x80",
     kReplacement + kReplacement + kReplacement + kReplacement},
    {"2-byte cut by the end", "\xC3", kReplacement},
    {"3-byte cut by the end after one", "\xE2", kReplacement},
    {"3-byte cut by the end after two", "\xE2\x82", kReplacement},
    {"4-byte cut by the end after three", "\xF0\x9F\x98", kReplacement},
    {"text then a cut sequence at the end", "ab\xE2\x82", "ab" + kReplacement},
    {"cut sequence followed by ASCII", "\xE2\x82z", kReplacement + "z"},
    {"cut sequence followed by a valid one", "\xF0\x9F\x98\xC3\xA9", kReplacement + "\xC3\xA9"},
    {"cut sequence followed by a new lead", "\xE2\xE2\x82\xAC", kReplacement + "\xE2\x82\xAC"},
    {"bytes after the terminator are not read", "\xE2\x82\0\xAC"s, kReplacement},
    {"long ASCII run then a cut sequence", "abcdefghijklmnop\xF0\x9F",
     "abcdefghijklmnop" + kReplacement},
    // Across and at the ends of the eight-byte words in which the text is checked.
    {"cut at the end of the first word", "abcdefg\xC3", "abcdefg" + kReplacement},
    {"continuation missing in the next word",
     "abcdefg\xC3"
     "X",
     "abcdefg" + kReplacement + "X"},
    {"stray continuation first in the second word", "abcdefgh\x80", "abcdefgh" + kReplacement},
    {"continuation missing in the second block of sixteen",
     "abcdefghijklmno\xC3"
     "X",
     "abcdefghijklmno" + kReplacement + "X"},
    {"stray continuation opening the second sixteen", "abcdefghijklmnop\x80",
     "abcdefghijklmnop" + kReplacement},
    {"three-byte sequence cut at the end of sixteen", "abcdefghijklmn\xE2\x82",
     "abcdefghijklmn" + kReplacement},
    {"lead where the second continuation is due", "abcdef\xE2\x82\xC3\xA9",
     "abcdef" + kReplacement + "\xC3\xA9"},
    {"continuation after a complete two-byte sequence", "abcdef\xC3\xA9\x80",
     "abcdef\xC3\xA9" + kReplacement},
    {"overlong form in a long text", "abcdefgh\xC0\xAF", "abcdefgh" + kReplacement + kReplacement},
    {"surrogate in a long text", "abcdefgh\xED\xA0\x80",
     "abcdefgh" + kReplacement + kReplacement + kReplacement},
    {"overlong three-byte form in a long text", "abcdefgh\xE0\x80\xAF",
     "abcdefgh" + kReplacement + kReplacement + kReplacement},
    {"stray byte in a text too long to be held inline", std::string(60, 'p') + "\xFF",
     std::string(60, 'p') + kReplacement},
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
  *os << c.what << ": " << Hex(c.input);
}

class MalformedTextTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedTextTest, BecomesReplacementCharacters) {
  const MalformedCase& c = GetParam();
  SCOPED_TRACE(std::string(c.what) + ": " + Hex(c.input));
  const KOLVString text = FromExactBuffer(c.input);
  EXPECT_EQ(Hex(text.ToUTF8()), Hex(c.expected));
  // The stored text is valid UTF-8: it survives a second decoding unchanged.
  EXPECT_TRUE(KOLVString(text.ToUTF8().c_str(), "UTF-8") == text);
  EXPECT_EQ(text.length(), KOLVString(text.ToWide().c_str()).length());
  // It says it was repaired, and so does its copy; its text, decoded again, was not.
  EXPECT_TRUE(text.IsRepaired());
  EXPECT_TRUE(KOLVString(text).IsRepaired());
  EXPECT_FALSE(KOLVString(text.ToUTF8().c_str(), "UTF-8").IsRepaired());
  EXPECT_EQ(static_cast<std::size_t>(text.length()), text.ToWide().size());
}

INSTANTIATE_TEST_SUITE_P(KOLVStringTest, MalformedTextTest, ::testing::ValuesIn(kMalformed),
                         [](const ::testing::TestParamInfo<MalformedCase>& info) {
                           return kolv_test::CaseName(info.param.what);
                         });

// Each unpaired surrogate is one U+FFFD in UTF-16 and in UTF-32 alike (a low surrogate before
// a high one pairs with nothing); values above U+10FFFF exist only in UTF-32.
struct InvalidWideCase {
  const char* what;
  std::vector<wchar_t> units;
  int replacements;
};

std::vector<InvalidWideCase> InvalidWideCases() {
  std::vector<InvalidWideCase> cases = {
      {"high_surrogate_alone", {static_cast<wchar_t>(0xD800)}, 1},
      {"low_surrogate_alone", {static_cast<wchar_t>(0xDFFF)}, 1},
      {"low_before_high", {static_cast<wchar_t>(0xDC00), static_cast<wchar_t>(0xD800)}, 2}};
  if (sizeof(wchar_t) == 4) {
    cases.push_back({"above_10FFFF", {static_cast<wchar_t>(0x110000)}, 1});
    cases.push_back({"all_bits_set", {static_cast<wchar_t>(-1)}, 1});
  }
  return cases;
}

void PrintTo(const InvalidWideCase& c, std::ostream* os) {
  *os << c.what;
}

class InvalidWideTest : public ::testing::TestWithParam<InvalidWideCase> {};

TEST_P(InvalidWideTest, UnitsBecomeReplacementCharacters) {
  const InvalidWideCase& c = GetParam();
  std::wstring text = L"a";
  text.append(c.units.begin(), c.units.end());
  text += L'b';
  const KOLVString decoded(text.c_str());
  std::string expected = "a";
  for (int i = 0; i < c.replacements; ++i)
    expected += kReplacement;
  EXPECT_EQ(decoded.ToUTF8(), expected + "b");
  EXPECT_EQ(decoded.length(), c.replacements + 2);
  EXPECT_TRUE(decoded.IsRepaired());
}

INSTANTIATE_TEST_SUITE_P(KOLVStringTest, InvalidWideTest, ::testing::ValuesIn(InvalidWideCases()),
                         [](const ::testing::TestParamInfo<InvalidWideCase>& info) {
                           return std::string(info.param.what);
                         });

// The names a user writes for UTF-8: "UTF-8" and "UTF8", in any letter case.
class AcceptedEncodingTest : public ::testing::TestWithParam<const char*> {};

TEST_P(AcceptedEncodingTest, ReadsTheTextAsUTF8) {
  EXPECT_TRUE(KOLVString("S3DType", GetParam()) == KOLVString(L"S3DType"));
  EXPECT_TRUE(KOLVString("\xC3\xA9", GetParam()) == KOLVString(L"\u00E9"));
}

INSTANTIATE_TEST_SUITE_P(KOLVStringTest, AcceptedEncodingTest,
                         ::testing::Values("UTF-8", "utf-8", "UTF8", "utf8", "Utf-8", "uTf8"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return "n" + std::to_string(info.index) + "_" +
                                  kolv_test::CaseName(info.param);
                         });

// Every other name is refused, also those that only look like UTF-8 once dashes and
// underscores are dropped.
class RefusedEncodingTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedEncodingTest, Throws) {
  EXPECT_THROW(KOLVString("S3DType", GetParam()), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(KOLVStringTest, RefusedEncodingTest,
                         ::testing::Values("latin1", "ISO-8859-1", "UTF-16", "UTF-88", "UTF", "",
                                           "UTF-8 ", "U-T-F-8", "--utf8--", "utf_8", "UTF_8",
                                           "-UTF-8", "UTF-8-", "UTF--8", "UTF-"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return "n" + std::to_string(info.index) + "_" +
                                  kolv_test::CaseName(info.param);
                         });

TEST(KOLVStringTest, NullEncodingIsRefused) {
  EXPECT_THROW(KOLVString("S3DType", nullptr), std::invalid_argument);
}

TEST(KOLVStringTest, NullTextIsTheEmptyString) {
  EXPECT_TRUE(KOLVString(nullptr, "UTF-8") == KOLVString());
  EXPECT_TRUE(KOLVString(static_cast<const wchar_t*>(nullptr)) == KOLVString());
  EXPECT_EQ(KOLVString().length(), 0);
}

class IntegerTextTest : public ::testing::TestWithParam<std::pair<int, const char*>> {};

TEST_P(IntegerTextTest, IsTheDecimalText) {
  const auto& [number, text] = GetParam();
  const KOLVString fromNumber(number);
  EXPECT_TRUE(fromNumber == KOLVString(text, "UTF-8"));
  EXPECT_EQ(fromNumber.length(), static_cast<int>(std::strlen(text)));
  EXPECT_TRUE(fromNumber == KOLVString(number));
}

INSTANTIATE_TEST_SUITE_P(KOLVStringTest, IntegerTextTest,
                         ::testing::Values(std::pair<int, const char*>{0, "0"},
                                           std::pair<int, const char*>{-17, "-17"},
                                           std::pair<int, const char*>{42, "42"},
                                           std::pair<int, const char*>{INT_MIN, "-2147483648"},
                                           std::pair<int, const char*>{INT_MAX, "2147483647"}),
                         [](const ::testing::TestParamInfo<std::pair<int, const char*>>& info) {
                           return kolv_test::CaseName(info.param.second) +
                                  (info.param.first < 0 ? "_negative" : "");
                         });

TEST(KOLVStringTest, OppositeNumbersDiffer) {
  EXPECT_FALSE(KOLVString(1) == KOLVString(-1));
}

// A set of distinct strings made through every constructor, with prefixes, case differences,
// and characters of every UTF-8 length in both orders.
std::vector<KOLVString> OrderSample() {
  return {KOLVString(), KOLVString("a", "UTF-8"), KOLVString("A", "UTF-8"),
          KOLVString("ab", "UTF-8"), KOLVString(L"abc"), KOLVString("b", "UTF-8"),
          KOLVString("S3DType", "UTF-8"), KOLVString(L"S3DTypf"), KOLVString(L"ComponentClass"),
          KOLVString(17), KOLVString(-17), KOLVString("\x7F", "UTF-8"), KOLVString(L"\u00E9"),
          KOLVString(L"\u00E9a"), KOLVString("\xE2\x82\xAC", "UTF-8"), KOLVString(L"\uFFFF"),
          KOLVString(L"\U00010000"), KOLVString("\xF4\x8F\xBF\xBF", "UTF-8"),
          // Lengths about the eight-byte words the order reads, and the inline size.
          KOLVString("abcdefg", "UTF-8"), KOLVString("abcdefgh", "UTF-8"),
          KOLVString("abcdefgha", "UTF-8"), KOLVString("abcdefghb", "UTF-8"),
          KOLVString("abcdefgh\xC3\xA9", "UTF-8"), KOLVString("abcdefgg\xF4\x8F\xBF\xBF", "UTF-8"),
          KOLVString(std::string(47, 'p').c_str(), "UTF-8"),
          KOLVString((std::string(47, 'p') + "a").c_str(), "UTF-8"),
          KOLVString((std::string(46, 'p') + "q").c_str(), "UTF-8"),
          KOLVString((std::string(70, 'p') + "a").c_str(), "UTF-8"),
          KOLVString((std::string(70, 'p') + "b").c_str(), "UTF-8"),
          KOLVString((std::string(70, 'p') + "\xC3\xA9").c_str(), "UTF-8"),
          KOLVString(std::string(71, 'p').c_str(), "UTF-8")};
}

TEST(KOLVStringTest, OrderIsStrictWeakAndAgreesWithEqualityAndCodePoints) {
  const std::vector<KOLVString> sample = OrderSample();
  for (const KOLVString& a : sample) {
    for (const KOLVString& b : sample) {
      SCOPED_TRACE(Hex(a.ToUTF8()) + " vs " + Hex(b.ToUTF8()));
      // Exactly one of a<b, b<a, a==b: irreflexive, asymmetric, and incomparable only when
      // equal, so equivalence is equality.
      EXPECT_EQ(int(a < b) + int(b < a) + int(a == b), 1);
      EXPECT_EQ(a == b, &a == &b);  // the sample holds distinct texts
      // The order is that of the code points, not of the constructor or the bytes' sign.
      EXPECT_EQ(a < b, CodePoints(a.ToWide()) < CodePoints(b.ToWide()));
      for (const KOLVString& c : sample) {
        if (a < b && b < c) {
          EXPECT_TRUE(a < c) << Hex(c.ToUTF8());
        }
      }
    }
  }
}

struct SameTextCase {
  const char* what;
  KOLVString a;
  KOLVString b;
};

void PrintTo(const SameTextCase& c, std::ostream* os) {
  *os << c.what << ": " << Hex(c.a.ToUTF8());
}

class SameTextTest : public ::testing::TestWithParam<SameTextCase> {};

TEST_P(SameTextTest, FromDifferentConstructorsIsEqualAndHashesAlike) {
  const KOLVString& a = GetParam().a;
  const KOLVString& b = GetParam().b;
  const KOLVStringHasher hasher;
  const KOLVStringEquals equals;
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  EXPECT_FALSE(a < b);
  EXPECT_FALSE(b < a);
  EXPECT_TRUE(equals(a, b));
  EXPECT_EQ(a.hashCode(), b.hashCode());
  EXPECT_EQ(hasher(a), std::hash<unsigned int>()(a.hashCode()));
  EXPECT_EQ(hasher(a), hasher(b));
}

INSTANTIATE_TEST_SUITE_P(
    KOLVStringTest, SameTextTest,
    ::testing::Values(
        SameTextCase{"S3DType", KOLVString("S3DType", "UTF-8"), KOLVString(L"S3DType")},
        SameTextCase{"ComponentClass", KOLVString("ComponentClass", "UTF-8"),
                     KOLVString(L"ComponentClass")},
        SameTextCase{"empty_from_UTF8", KOLVString("", "UTF-8"), KOLVString(L"")},
        SameTextCase{"empty_by_default", KOLVString(), KOLVString(L"")},
        SameTextCase{"number", KOLVString("-17", "UTF-8"), KOLVString(-17)},
        SameTextCase{"non_ASCII", KOLVString("\xC3\xA9\xE2\x82\xAC", "UTF-8"),
                     KOLVString(L"\u00E9\u20AC")},
        SameTextCase{"replaced", KOLVString("\xED\xA0", "UTF-8"), KOLVString(L"\uFFFD\uFFFD")},
        SameTextCase{"long", KOLVString((std::string(60, 'p') + "\xC3\xA9").c_str(), "UTF-8"),
                     KOLVString((std::wstring(60, L'p') + L"\u00E9").c_str())}),
    [](const ::testing::TestParamInfo<SameTextCase>& info) {
      return std::string(info.param.what);
    });

TEST(KOLVStringTest, TextsThatDifferInCaseAreNotEqual) {
  const KOLVStringEquals equals;
  EXPECT_FALSE(equals(KOLVString(L"S3DType"), KOLVString(L"S3Dtype")));
}

TEST(KOLVStringTest, UnorderedMapFindsKeysMadeByAnotherConstructor) {
  std::unordered_map<KOLVString, int, KOLVStringHasher, KOLVStringEquals> map;
  map[KOLVString("S3DType", "UTF-8")] = 1;
  map[KOLVString("ComponentClass", "UTF-8")] = 2;
  map[KOLVString(7)] = 3;
  EXPECT_EQ(map.at(KOLVString(L"S3DType")), 1);
  EXPECT_EQ(map.at(KOLVString(L"ComponentClass")), 2);
  EXPECT_EQ(map.at(KOLVString("7", "UTF-8")), 3);
  EXPECT_EQ(map.count(KOLVString(L"s3dtype")), 0u);
}

// Texts held inline and texts on the heap, whose copies share one block.
class CopyTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CopyTest, CopiesAreIndependentAndMovedFromIsEmpty) {
  const std::string& utf8 = GetParam();
  const int characters = KOLVString(utf8.c_str(), "UTF-8").length();
  auto original = std::make_unique<KOLVString>(utf8.c_str(), "UTF-8");
  const KOLVString copy(*original);
  KOLVString assigned;
  assigned = *original;
  *original = KOLVString(L"other");
  EXPECT_EQ(copy.ToUTF8(), utf8);
  EXPECT_EQ(copy.length(), characters);
  EXPECT_TRUE(assigned == copy);
  KOLVString second(copy);
  original.reset();  // none of the copies depends on the original
  second = KOLVString(L"x");
  EXPECT_EQ(assigned.ToUTF8(), utf8);
  EXPECT_EQ(copy.ToUTF8(), utf8);

  KOLVString source(copy);
  KOLVString moved(std::move(source));
  EXPECT_TRUE(moved == copy);
  // The moved-from string must still keep length() and its text in step.
  EXPECT_TRUE(source == KOLVString());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(source.length(), 0);
  source = std::move(moved);
  EXPECT_EQ(source.length(), characters);
  EXPECT_EQ(moved.length(), 0);  // NOLINT(bugprone-use-after-move)
  EXPECT_TRUE(moved == KOLVString());
  KOLVString& alias = source;
  source = std::move(alias);  // self-move keeps the text
  EXPECT_TRUE(source == copy);
  EXPECT_EQ(source.length(), characters);
  const KOLVString& same = source;
  source = same;  // and so does self-assignment
  EXPECT_TRUE(source == copy);
}

INSTANTIATE_TEST_SUITE_P(KOLVStringTest, CopyTest,
                         ::testing::Values("\xC3\xA9t\xC3\xA9", std::string(47, 'p'),
                                           std::string(48, 'p'),
                                           std::string(60, 'p') + "\xE2\x82\xAC"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return "bytes" + std::to_string(info.param.size());
                         });

// convertToUTF8 against a buffer whose bytes beyond `size` are guards that must survive.
class ConvertToUTF8Test : public ::testing::Test {
 protected:
  static constexpr char kGuard = '\x5A';
  static constexpr int kGuardBytes = 16;

  // Converts into a guard-filled buffer of `size` bytes; returns the result and leaves the
  // whole buffer (size + guard bytes) in buffer_.
  KOLVResult Convert(const KOLVString& text, int size) {
    buffer_.assign(static_cast<std::size_t>(std::max(size, 0) + kGuardBytes), kGuard);
    return text.convertToUTF8(buffer_.data(), size);
  }

  // True when no byte from offset `from` on was touched.
  bool GuardsIntactFrom(int from) const {
    for (std::size_t i = static_cast<std::size_t>(from); i < buffer_.size(); ++i) {
      if (buffer_[i] != kGuard)
        return false;
    }
    return true;
  }

  std::vector<char> buffer_;
};

struct ConvertCase {
  std::string utf8;
  int size;
  bool fits;
};

void PrintTo(const ConvertCase& c, std::ostream* os) {
  *os << Hex(c.utf8.substr(0, 8)) << " (" << c.utf8.size() << " bytes) into " << c.size;
}

class ConvertToUTF8CaseTest : public ConvertToUTF8Test,
                              public ::testing::WithParamInterface<ConvertCase> {};

TEST_P(ConvertToUTF8CaseTest, WritesWithinSizeAndNeverCutsACharacter) {
  const ConvertCase& c = GetParam();
  const KOLVResult result = Convert(KOLVString(c.utf8.c_str(), "UTF-8"), c.size);
  EXPECT_EQ(result.Succeeded(), c.fits);
  EXPECT_TRUE(GuardsIntactFrom(c.size));
  if (c.fits) {
    EXPECT_EQ(std::string(buffer_.data()), c.utf8);
  } else {
    EXPECT_EQ(buffer_[0], '\0') << "a text that does not fit leaves an empty string";
    EXPECT_STRNE(result.GetReason(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    KOLVStringTest, ConvertToUTF8CaseTest,
    ::testing::Values(ConvertCase{"abc", 4, true},            // fits exactly with its terminator
                      ConvertCase{"abc", 3, false},           // one byte short
                      ConvertCase{"abc", 1, false},           // room for the terminator only
                      ConvertCase{"", 1, true},               // the empty text needs one byte
                      ConvertCase{"\xE2\x82\xAC", 4, true},   // a 3-byte character fits exactly
                      ConvertCase{"\xE2\x82\xAC", 3, false},  // one short: nothing of it is written
                      ConvertCase{"\xE2\x82\xAC", 2, false},  // would cut the character
                      ConvertCase{"a\xF0\x9D\x84\x9E", 5, false},  // would cut the 4-byte one
                      ConvertCase{"a\xF0\x9D\x84\x9E", 6, true},
                      ConvertCase{std::string(300, 'x'), 256, false},  // the library's buffer size
                      ConvertCase{std::string(255, 'y'), 256, true}),
    [](const ::testing::TestParamInfo<ConvertCase>& info) {
      return HexName(info.param.utf8.substr(0, 4)) + "_bytes" +
             std::to_string(info.param.utf8.size()) + "_into" + std::to_string(info.param.size);
    });

struct NoRoomCase {
  const char* name;
  int size;
};

void PrintTo(const NoRoomCase& c, std::ostream* os) {
  *os << c.size;
}

class NoRoomAtAll : public ConvertToUTF8Test, public ::testing::WithParamInterface<NoRoomCase> {};

TEST_P(NoRoomAtAll, WritesNothingAndFails) {
  EXPECT_TRUE(Convert(KOLVString(L"abc"), GetParam().size).Failed());
  EXPECT_TRUE(GuardsIntactFrom(0));
}

INSTANTIATE_TEST_SUITE_P(KOLVStringTest, NoRoomAtAll,
                         ::testing::Values(NoRoomCase{"zero", 0}, NoRoomCase{"minus one", -1},
                                           NoRoomCase{"int min", INT_MIN}),
                         kolv_test::CaseNameOfRow());

TEST_F(ConvertToUTF8Test, NullBufferFails) {
  EXPECT_TRUE(KOLVString(L"abc").convertToUTF8(nullptr, 16).Failed());
}

}  // namespace
