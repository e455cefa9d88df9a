// Printable text: what passes as it is, what is escaped and how, and that the output is always
// one line of well-formed UTF-8 that no terminal takes as a command.
#include "KOLVVisibleText.h"

#include <string>

#include <gtest/gtest.h>

#include "CaseName.h"

namespace {

// Both texts are std::string so that a row can hold a NUL: std::string("a\0b", 3) keeps all three
// bytes, where a plain literal would end after the "a".
struct Row {
  const char* name;
  std::string text;
  std::string shown;
};

class VisibleText : public ::testing::TestWithParam<Row> {};

TEST_P(VisibleText, ShowsTheTextWithEveryHiddenCharacterEscaped) {
  const Row& row = GetParam();
  EXPECT_EQ(KOLVVisibleText(row.text), row.shown);
  // The row also settles the predicate: text counts as visible exactly when escaping leaves it
  // unchanged, so the empty row expects true.
  EXPECT_EQ(KOLVIsVisibleText(row.text), row.shown == row.text);
}

TEST_P(VisibleText, AppendsAfterWhatIsThere) {
  // Starting from a non-empty string shows that appending keeps the earlier content; the "nul" row
  // must end as a:a\x00b.
  std::string out = "a:";
  KOLVAppendVisibleText(out, GetParam().text);
  EXPECT_EQ(out, "a:" + GetParam().shown);
}

TEST_P(VisibleText, QuotesTheTextAsItMayBePrinted) {
  // The quotes go around the escaped form, so the empty row yields just two quote characters.
  EXPECT_EQ(KOLVQuoted(GetParam().text), "\"" + GetParam().shown + "\"");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, VisibleText, ::testing::Values(
    Row{"empty", "", ""},
    Row{"plain ascii", "Valve 12-A/B", "Valve 12-A/B"},
    Row{"windows path keeps its backslashes", "C:\\XMpLant\\Filter\\", "C:\\XMpLant\\Filter\\"},
    Row{"umlaut and cjk pass", "M\xC3\xBCnchen \xE9\x85\x8D\xE7\xAE\xA1", "M\xC3\xBCnchen \xE9\x85\x8D\xE7\xAE\xA1"},
    Row{"four byte character passes", "\xF0\x9F\x94\xA7", "\xF0\x9F\x94\xA7"},
    Row{"real replacement character passes", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
    Row{"escape sequence", "\x1B]0;title\x07", "\\x1B]0;title\\x07"},
    Row{"line feed cannot forge a line", "a\nforged.xml:1:1: error", "a\\x0Aforged.xml:1:1: error"},
    Row{"carriage return and tab", "a\rb\tc", "a\\x0Db\\x09c"},
    Row{"nul", std::string("a\0b", 3), "a\\x00b"},
    Row{"delete", "a\x7F", "a\\x7F"},
    Row{"c1 control sequence introducer", "\xC2\x9B" "2J", "\\u009B2J"},
    Row{"right to left override", "abc\xE2\x80\xAE" "fed", "abc\\u202Efed"},
    Row{"isolates", "\xE2\x81\xA6x\xE2\x81\xA9", "\\u2066x\\u2069"},
    Row{"marks", "\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "\\u200E\\u200F\\u061C"},
    Row{"line and paragraph separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9", "a\\u2028b\\u2029"},
    Row{"byte order mark", "\xEF\xBB\xBFx", "\\uFEFFx"},
    Row{"latin1 byte", "M\xFCnchen", "M\\xFCnchen"},
    Row{"stray continuation", "\x80x", "\\x80x"},
    Row{"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
    Row{"encoded surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
    Row{"past the last code point", "\xF5\x80\x80\x80", "\\xF5\\x80\\x80\\x80"},
    Row{"sequence cut short at the end", "ab\xE2\x80", "ab\\xE2\\x80"},
    Row{"sequence cut by a control", "\xE2\x80\x1B", "\\xE2\\x80\\x1B"}),
    kolv_test::CaseNameOfRow());
// clang-format on

TEST(QuotedText, KeepsAQuoteInTheTextAsItIs) {
  // Inner quotes gain no backslash, so the first quote after the opening one need not be the
  // closing one.
  EXPECT_EQ(KOLVQuoted("say \"hi\""), "\"say \"hi\"\"");
}

}  // namespace
