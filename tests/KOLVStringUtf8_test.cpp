// The whole UTF-8 text of a host string through the members every host has, held to strings
// that count and convert as different hosts may: the stand-in's (which writes nothing when a
// text does not fit), one that counts UTF-16 units and cuts a text that does not fit, one
// that writes nothing unless the buffer has room to spare, one whose length says too little.
#include "KOLVStringUtf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "CaseName.h"
#include "KOLVString.h"

namespace {

// A host string of some other host: `bytes` as UTF-8, `units` what its length() says, and
// what convertToUTF8 does when the text and its terminator do not fit into the buffer.
struct OtherHostString {
  enum class Overflow { kCut, kNothing };
  std::string bytes;
  int units;
  Overflow overflow;
  // Bytes the host wants free beyond the text before it writes anything.
  std::size_t slack = 0;

  int length() const { return units; }
  int convertToUTF8(char* buffer, int size) const {
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    if (bytes.size() + slack <= room) {
      std::memcpy(buffer, bytes.c_str(), bytes.size() + 1);
    } else if (overflow == Overflow::kNothing) {
      buffer[0] = '\0';
    } else {
      std::size_t cut = std::min(room, bytes.size());
      while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) {
        --cut;  // whole characters only
      }
      std::memcpy(buffer, bytes.data(), cut);
      buffer[cut] = '\0';
    }
    return 0;  // a result nobody reads
  }
};

// Characters of one, two, three and four bytes, some thousands of them.
std::string LongText() {
  std::string text;
  for (int i = 0; i < 1000; ++i) {
    text += "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a, é, €, and an emoji
  }
  return text;
}

TEST(KOLVUtf8Of, GivesTheStandInStringsWholeText) {
  for (const std::string& text : {std::string(), std::string("Pipe"), std::string(300, 'p'),
                                  std::string("\xF0\x9F\x98\x80"), LongText()}) {
    SCOPED_TRACE(text.size());
    EXPECT_EQ(KOLVUtf8Of(KOLVString(text.c_str(), "UTF-8")), text);
  }
}

struct OtherHostCase {
  const char* name;
  OtherHostString string;
  std::string expected;
};

class KOLVUtf8OfOtherHosts : public testing::TestWithParam<OtherHostCase> {};

TEST_P(KOLVUtf8OfOtherHosts, GivesTheWholeText) {
  EXPECT_EQ(KOLVUtf8Of(GetParam().string), GetParam().expected);
}

using Overflow = OtherHostString::Overflow;
const std::string kLong = LongText();
// 1,000 of each: two UTF-16 units for the emoji, one for the others.
constexpr int kUtf16Units = 5000;
constexpr int kCharacters = 4000;

INSTANTIATE_TEST_SUITE_P(
    Strings, KOLVUtf8OfOtherHosts,
    testing::Values(
        OtherHostCase{"utf16_units_cut", {kLong, kUtf16Units, Overflow::kCut}, kLong},
        OtherHostCase{"characters_nothing", {kLong, kCharacters, Overflow::kNothing}, kLong},
        OtherHostCase{"bytes_cut", {kLong, static_cast<int>(kLong.size()), Overflow::kCut}, kLong},
        // A host that says less than it holds gets larger buffers until the text fits.
        OtherHostCase{"length_too_small_cut", {kLong, kCharacters / 8, Overflow::kCut}, kLong},
        OtherHostCase{
            "length_too_small_nothing", {kLong, kCharacters / 8, Overflow::kNothing}, kLong},
        OtherHostCase{"wants_slack", {kLong, kCharacters, Overflow::kNothing, 64}, kLong},
        // One that never converts gives the empty text after a few tries, not a loop.
        OtherHostCase{"never_converts", {kLong, 1, Overflow::kNothing, 1u << 30}, ""},
        OtherHostCase{"empty", {"", 0, Overflow::kNothing}, ""}),
    kolv_test::CaseNameOfRow());

// Only a host string that can tell says it was repaired; another one's U+FFFD is taken as
// written.
TEST(KOLVIsRepaired, AsksOnlyAStringThatCanTell) {
  EXPECT_TRUE(KOLVIsRepaired(KOLVString("name_\xFF.xml", "UTF-8")));
  EXPECT_FALSE(KOLVIsRepaired(KOLVString("name_\xEF\xBF\xBD.xml", "UTF-8")));
  EXPECT_FALSE(KOLVIsRepaired(
      OtherHostString{"name_\xEF\xBF\xBD.xml", 10, OtherHostString::Overflow::kCut}));
}

}  // namespace
