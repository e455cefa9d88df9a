// Text of several lines made printable: each line escaped by itself, the line feeds kept, so
// that nothing in a line can end it or forge another.
#include "KOLVVisibleLines.h"

#include <string>

#include <gtest/gtest.h>

#include "CaseName.h"

namespace {

struct Row {
  const char* name;
  std::string text;
  std::string shown;
};

class VisibleLines : public ::testing::TestWithParam<Row> {};

TEST_P(VisibleLines, EscapeEachLineAndKeepTheLineFeeds) {
  EXPECT_EQ(KOLVVisibleLines(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VisibleLines,
    ::testing::Values(Row{"empty", "", ""}, Row{"one line", "Fatal at 1:2", "Fatal at 1:2"},
                      Row{"line feeds kept", "a\nb\n", "a\nb\n"},
                      Row{"empty lines", "\n\n", "\n\n"},
                      Row{"carriage return escaped", "a\r\nb", "a\\x0D\nb"},
                      Row{"controls in a line", "a\x1B[2Jb\tc\n", "a\\x1B[2Jb\\x09c\n"},
                      Row{"separator in a line",
                          "a\xE2\x80\xA8"
                          "b\nc",
                          "a\\u2028b\nc"},
                      Row{"broken utf8 before a line feed", "\xC3\n\xC3\xA4", "\\xC3\n\xC3\xA4"}),
    kolv_test::CaseNameOfRow());

}  // namespace
