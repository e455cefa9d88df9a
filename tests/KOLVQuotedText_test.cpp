// The quoting of values in findings: escapes, and a cut that never splits a character, so a
// shortened quote is still UTF-8; and the nearest-name search, which skips long texts.
#include <gtest/gtest.h>

#include <string>

#include "CaseName.h"
#include "KOLVNearestName.h"
#include "KOLVQuotedText.h"

namespace {

struct QuoteCase {
  const char* name;
  std::string text;
  std::size_t maxBytes;
  std::string quoted;
};
void PrintTo(const QuoteCase& c, std::ostream* os) {
  *os << c.name;
}

class QuotedText : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuotedText, IsEscapedAndCutOnACharacterBoundary) {
  const QuoteCase& c = GetParam();
  EXPECT_EQ(KOLVQuotedText(c.text, c.maxBytes), c.quoted);
}

INSTANTIATE_TEST_SUITE_P(
    Quote, QuotedText,
    ::testing::Values(
        QuoteCase{"short", "Pipe", 80, "\"Pipe\""},
        QuoteCase{"quote and backslash", "a\"b\\c", 80, "\"a\\\"b\\\\c\""},
        QuoteCase{"control", "a\x1B]0;t\x07", 80, "\"a\\x1B]0;t\\x07\""},
        QuoteCase{"cut in ASCII", "abcdef", 4, "\"abcd...\""},
        QuoteCase{"cut inside a two-byte character", "ab\xC3\xA9z", 3, "\"ab...\""},
        QuoteCase{"cut inside a four-byte character", "a\xF0\x9F\x98\x80z", 4, "\"a...\""},
        QuoteCase{"cut after a whole character", "a\xC3\xA9z", 3, "\"a\xC3\xA9...\""}),
    kolv_test::CaseNameOfRow());

TEST(NearestName, FindsTyposOfShortNamesOnly) {
  EXPECT_STREQ(KOLVNearestName("Acton", {"Action"}), "Action");
  const std::string longText = "MergeSet" + std::string(kNearestNameBytes, 'x');
  EXPECT_EQ(KOLVNearestName(longText, {"MergeSet"}), nullptr);
  EXPECT_STREQ(KOLVNearestName(longText.substr(0, 12), {"MergeSet"}), "MergeSet");
}

}  // namespace
