// The quoting of values in findings (KOLVShown, and KOLVAppendShown after a message's words):
// escapes, and a cut after 80 bytes that never splits a character, so a shortened quote is
// still UTF-8; and the nearest-name search, which skips long texts.
#include <gtest/gtest.h>

#include <string>

#include "CaseName.h"
#include "KOLVNearestName.h"
#include "KOLVSwitchReport.h"

namespace {

struct ShownCase {
  const char* name;
  std::string text;
  std::string shown;
};
void PrintTo(const ShownCase& c, std::ostream* os) {
  *os << c.name;
}

class Shown : public ::testing::TestWithParam<ShownCase> {};

TEST_P(Shown, IsEscapedAndCutOnACharacterBoundary) {
  const ShownCase& c = GetParam();
  EXPECT_EQ(KOLVShown(c.text), c.shown);
  std::string message = "filed under ";
  KOLVAppendShown(message, c.text);
  EXPECT_EQ(message, "filed under " + c.shown);
}

const std::string k78(78, 'a');

INSTANTIATE_TEST_SUITE_P(
    Quote, Shown,
    ::testing::Values(
        ShownCase{"short", "Pipe", "\"Pipe\""},
        ShownCase{"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        ShownCase{"control", "a\x1B]0;t\x07", "\"a\\x1B]0;t\\x07\""},
        ShownCase{"bidi control",
                  "\xE2\x80\xAE"
                  "epiP",
                  "\"\\u202EepiP\""},
        ShownCase{"cut in ASCII", k78 + "abcdef", "\"" + k78 + "ab...\""},
        ShownCase{"cut inside a two-byte character", k78 + "b\xC3\xA9z", "\"" + k78 + "b...\""},
        ShownCase{"cut inside a four-byte character", k78 + "\xF0\x9F\x98\x80z",
                  "\"" + k78 + "...\""},
        ShownCase{"cut after a whole character", k78 + "\xC3\xA9z", "\"" + k78 + "\xC3\xA9...\""}),
    kolv_test::CaseNameOfRow());

TEST(NearestName, FindsTyposOfShortNamesOnly) {
  EXPECT_STREQ(KOLVNearestName("Acton", {"Action"}), "Action");
  const std::string longText = "MergeSet" + std::string(kNearestNameBytes, 'x');
  EXPECT_EQ(KOLVNearestName(longText, {"MergeSet"}), nullptr);
  EXPECT_STREQ(KOLVNearestName(longText.substr(0, 12), {"MergeSet"}), "MergeSet");
}

}  // namespace
