#include "KOLVString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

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
  std::string utf8;
  std::wstring wide;  // the same characters as wide text
};

const WellFormedCase kWellFormed[] = {
    {"", L""},
    {"S3DType", L"S3DType"},
    {"ComponentClass", L"ComponentClass"},
    {"\xC3\xA9", L"\u00E9"},              // 2 bytes
    {"\xE2\x82\xAC", L"\u20AC"},          // 3 bytes
    {"\xF0\x9D\x84\x9E", L"\U0001D11E"},  // 4 bytes
    {"a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E"
     "z",
     L"a\u00E9\u20AC\U0001D11Ez"},
    {"\xC2\x80", L"\u0080"},              // first 2-byte
    {"\xDF\xBF", L"\u07FF"},              // last 2-byte
    {"\xE0\xA0\x80", L"\u0800"},          // first 3-byte
    {"\xED\x9F\xBF", L"\uD7FF"},          // just below the surrogates
    {"\xEE\x80\x80", L"\uE000"},          // just above the surrogates
    {"\xEF\xBF\xBF", L"\uFFFF"},          // last 3-byte
    {"\xF0\x90\x80\x80", L"\U00010000"},  // first 4-byte
    {"\xF4\x8F\xBF\xBF", L"\U0010FFFF"},  // last code point
    {"\x7F", L"\x7F"},
    // Non-ASCII after the first eight bytes and in the tail of a long text.
    {"abcdefghij\xC3\xA9", L"abcdefghij\u00E9"},
    {"abcdefgh"
     "abcdefgh"
     "\xE2\x82\xAC"
     "abcdefgh",
     L"abcdefghabcdefgh\u20ACabcdefgh"},
};

TEST(KOLVStringTest, WellFormedTextRoundTripsThroughUTF8AndWide) {
  for (const WellFormedCase& c : kWellFormed) {
    SCOPED_TRACE("UTF-8 bytes: " + Hex(c.utf8));
    const KOLVString fromUtf8 = FromExactBuffer(c.utf8);
    const KOLVString fromWide(c.wide.c_str());

    EXPECT_EQ(fromUtf8.ToUTF8(), c.utf8);
    EXPECT_EQ(fromWide.ToUTF8(), c.utf8);
    EXPECT_EQ(fromUtf8.ToWide(), c.wide);
    EXPECT_EQ(fromUtf8.length(), static_cast<int>(CodePoints(c.wide).size()));
    EXPECT_TRUE(fromUtf8 == fromWide);
    EXPECT_EQ(fromUtf8.hashCode(), fromWide.hashCode());

    char buffer[256];
    ASSERT_TRUE(fromUtf8.convertToUTF8(buffer, sizeof buffer).Succeeded());
    EXPECT_EQ(std::string(buffer), c.utf8);
  }
}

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
};

TEST(KOLVStringTest, MalformedUTF8BecomesReplacementCharacters) {
  for (const MalformedCase& c : kMalformed) {
    SCOPED_TRACE(std::string(c.what) + ": " + Hex(c.input));
    const KOLVString text = FromExactBuffer(c.input);
    EXPECT_EQ(Hex(text.ToUTF8()), Hex(c.expected));
    // The stored text is valid UTF-8: it survives a second decoding unchanged.
    EXPECT_TRUE(KOLVString(text.ToUTF8().c_str(), "UTF-8") == text);
    EXPECT_EQ(text.length(), KOLVString(text.ToWide().c_str()).length());
    EXPECT_EQ(static_cast<std::size_t>(text.length()), text.ToWide().size());
  }
}

TEST(KOLVStringTest, InvalidWideUnitsBecomeReplacementCharacters) {
  // Each unpaired surrogate is one U+FFFD in UTF-16 and in UTF-32 alike (a low surrogate
  // before a high one pairs with nothing); values above U+10FFFF exist only in UTF-32.
  struct Case {
    std::vector<wchar_t> units;
    int replacements;
  };
  std::vector<Case> cases = {{{static_cast<wchar_t>(0xD800)}, 1},
                             {{static_cast<wchar_t>(0xDFFF)}, 1},
                             {{static_cast<wchar_t>(0xDC00), static_cast<wchar_t>(0xD800)}, 2}};
  if (sizeof(wchar_t) == 4) {
    cases.push_back({{static_cast<wchar_t>(0x110000)}, 1});
    cases.push_back({{static_cast<wchar_t>(-1)}, 1});
  }
  for (const Case& c : cases) {
    std::wstring text = L"a";
    text.append(c.units.begin(), c.units.end());
    text += L'b';
    SCOPED_TRACE(static_cast<unsigned long>(c.units.front()));
    const KOLVString decoded(text.c_str());
    std::string expected = "a";
    for (int i = 0; i < c.replacements; ++i)
      expected += kReplacement;
    EXPECT_EQ(decoded.ToUTF8(), expected + "b");
    EXPECT_EQ(decoded.length(), c.replacements + 2);
  }
}

TEST(KOLVStringTest, EncodingNamesForUTF8AreAcceptedAndOthersRefused) {
  for (const char* name : {"UTF-8", "utf-8", "UTF8", "utf8", "Utf-8"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(KOLVString("S3DType", name) == KOLVString(L"S3DType"));
  }
  for (const char* name : {"latin1", "ISO-8859-1", "UTF-16", "UTF-88", "UTF", "", "UTF-8 "}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(KOLVString("S3DType", name), std::invalid_argument);
  }
  EXPECT_THROW(KOLVString("S3DType", nullptr), std::invalid_argument);
}

TEST(KOLVStringTest, NullTextIsTheEmptyString) {
  EXPECT_TRUE(KOLVString(nullptr, "UTF-8") == KOLVString());
  EXPECT_TRUE(KOLVString(static_cast<const wchar_t*>(nullptr)) == KOLVString());
  EXPECT_EQ(KOLVString().length(), 0);
}

TEST(KOLVStringTest, IntegerGivesItsDecimalText) {
  const std::pair<int, const char*> kCases[] = {
      {0, "0"}, {-17, "-17"}, {42, "42"}, {INT_MIN, "-2147483648"}, {INT_MAX, "2147483647"}};
  for (const auto& [number, text] : kCases) {
    SCOPED_TRACE(text);
    const KOLVString fromNumber(number);
    EXPECT_TRUE(fromNumber == KOLVString(text, "UTF-8"));
    EXPECT_EQ(fromNumber.length(), static_cast<int>(std::strlen(text)));
    EXPECT_TRUE(fromNumber == KOLVString(number));
  }
  EXPECT_FALSE(KOLVString(1) == KOLVString(-1));
}

// A set of distinct strings made through every constructor, with prefixes, case differences,
// and characters of every UTF-8 length in both orders.
std::vector<KOLVString> OrderSample() {
  return {KOLVString(),
          KOLVString("a", "UTF-8"),
          KOLVString("A", "UTF-8"),
          KOLVString("ab", "UTF-8"),
          KOLVString(L"abc"),
          KOLVString("b", "UTF-8"),
          KOLVString("S3DType", "UTF-8"),
          KOLVString(L"S3DTypf"),
          KOLVString(L"ComponentClass"),
          KOLVString(17),
          KOLVString(-17),
          KOLVString("\x7F", "UTF-8"),
          KOLVString(L"\u00E9"),
          KOLVString(L"\u00E9a"),
          KOLVString("\xE2\x82\xAC", "UTF-8"),
          KOLVString(L"\uFFFF"),
          KOLVString(L"\U00010000"),
          KOLVString("\xF4\x8F\xBF\xBF", "UTF-8")};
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

TEST(KOLVStringTest, EqualStringsFromDifferentConstructorsHashAlike) {
  const std::pair<KOLVString, KOLVString> kSame[] = {
      {KOLVString("S3DType", "UTF-8"), KOLVString(L"S3DType")},
      {KOLVString("ComponentClass", "UTF-8"), KOLVString(L"ComponentClass")},
      {KOLVString("", "UTF-8"), KOLVString(L"")},
      {KOLVString(), KOLVString(L"")},
      {KOLVString("-17", "UTF-8"), KOLVString(-17)},
      {KOLVString("\xC3\xA9\xE2\x82\xAC", "UTF-8"), KOLVString(L"\u00E9\u20AC")},
      {KOLVString("\xED\xA0", "UTF-8"), KOLVString(L"\uFFFD\uFFFD")},
  };
  const KOLVStringHasher hasher;
  const KOLVStringEquals equals;
  for (const auto& [a, b] : kSame) {
    SCOPED_TRACE(Hex(a.ToUTF8()));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_TRUE(equals(a, b));
    EXPECT_EQ(a.hashCode(), b.hashCode());
    EXPECT_EQ(hasher(a), std::hash<unsigned int>()(a.hashCode()));
    EXPECT_EQ(hasher(a), hasher(b));
  }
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

TEST(KOLVStringTest, CopiesAreIndependentAndMovedFromIsEmpty) {
  KOLVString original("\xC3\xA9t\xC3\xA9", "UTF-8");
  const KOLVString copy(original);
  KOLVString assigned;
  assigned = original;
  original = KOLVString(L"other");
  EXPECT_EQ(copy.ToUTF8(), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(copy.length(), 3);
  EXPECT_TRUE(assigned == copy);

  KOLVString moved(std::move(original));
  EXPECT_TRUE(moved == KOLVString(L"other"));
  // The moved-from string must still keep length() and its text in step.
  EXPECT_TRUE(original == KOLVString());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(original.length(), 0);
  original = std::move(moved);
  EXPECT_EQ(original.length(), 5);
  EXPECT_EQ(moved.length(), 0);  // NOLINT(bugprone-use-after-move)
  KOLVString& alias = original;
  original = std::move(alias);  // self-move keeps the text
  EXPECT_TRUE(original == KOLVString(L"other"));
  EXPECT_EQ(original.length(), 5);
}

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

TEST_F(ConvertToUTF8Test, WritesWithinSizeAndNeverCutsACharacter) {
  struct Case {
    std::string utf8;
    int size;
    bool fits;
  };
  const std::string longText(300, 'x');
  const Case kCases[] = {
      {"abc", 4, true},                 // fits exactly with its terminator
      {"abc", 3, false},                // one byte short
      {"abc", 1, false},                // room for the terminator only
      {"", 1, true},                    // the empty text needs one byte
      {"\xE2\x82\xAC", 4, true},        // a 3-byte character fits exactly
      {"\xE2\x82\xAC", 3, false},       // one short: nothing of it is written
      {"\xE2\x82\xAC", 2, false},       // would cut the character
      {"a\xF0\x9D\x84\x9E", 5, false},  // would cut the 4-byte character after "a"
      {"a\xF0\x9D\x84\x9E", 6, true},
      {longText, 256, false},  // the library's buffer size
      {std::string(255, 'y'), 256, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(Hex(c.utf8.substr(0, 8)) + " size " + std::to_string(c.size));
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
}

TEST_F(ConvertToUTF8Test, NoRoomAtAllWritesNothingAndFails) {
  const KOLVString text(L"abc");
  for (const int size : {0, -1, INT_MIN}) {
    SCOPED_TRACE(size);
    EXPECT_TRUE(Convert(text, size).Failed());
    EXPECT_TRUE(GuardsIntactFrom(0));
  }
  EXPECT_TRUE(text.convertToUTF8(nullptr, 16).Failed());
}

}  // namespace
