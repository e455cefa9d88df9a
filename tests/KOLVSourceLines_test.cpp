// The lines of a file's bytes: where they split, and the byte of each column and the column of
// each byte, whole or appended in chunks, against counting the characters from the line's
// start.
#include "KOLVSourceLines.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "CaseName.h"

namespace {

struct SplitRow {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

class SourceLinesSplit : public ::testing::TestWithParam<SplitRow> {};

TEST_P(SourceLinesSplit, EndEachLineAtLineFeedAndDropACarriageReturnBeforeIt) {
  const SplitRow& row = GetParam();
  const KOLVSourceLines lines(row.bytes);
  ASSERT_EQ(lines.Count(), row.lines.size());
  for (unsigned long number = 1; number <= lines.Count(); ++number) {
    EXPECT_EQ(lines.Line(number), row.lines[number - 1]) << "line " << number;
  }
  EXPECT_EQ(lines.Line(0), "");
  EXPECT_EQ(lines.Line(lines.Count() + 1), "");
  EXPECT_EQ(lines.Bytes(), row.bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, SourceLinesSplit,
                         ::testing::Values(SplitRow{"empty", "", {}},
                                           SplitRow{"no_line_end", "<a/>", {"<a/>"}},
                                           SplitRow{"final_line_feed", "<a/>\n", {"<a/>"}},
                                           SplitRow{"crlf", "<a>\r\n</a>\r\n", {"<a>", "</a>"}},
                                           SplitRow{"empty_lines", "\n\n", {"", ""}},
                                           SplitRow{"carriage_return_inside", "a\rb\r\n", {"a\rb"}},
                                           SplitRow{"carriage_return_last", "a\r", {"a"}},
                                           SplitRow{"blank_last_line", "a\n ", {"a", " "}}),
                         kolv_test::CaseNameOfRow());

// Line 1: ASCII; line 2: long, with characters of two, three and four bytes and stray
// continuation bytes; line 3: long ASCII after it; line 4: one character of each length.
std::string MixedText() {
  std::string text = "<MergeSet>\r\n";
  for (int i = 0; i < 700; ++i) {
    text += i % 7 == 0    ? "\xE2\x82\xAC"
            : i % 11 == 0 ? "\xC3\xA4"
            : i % 13 == 0 ? "\xF0\x9F\x98\x80"
            : i % 97 == 0 ? "\x80\x80"
                          : "a";
  }
  text += "\n" + std::string(300, 'b') + "\n\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80x";
  return text;
}

// What the lines must answer, counted from each line's start.
void ExpectColumnsCountedFromTheLineStart(const KOLVSourceLines& lines) {
  for (unsigned long number = 1; number <= lines.Count(); ++number) {
    const std::string_view line = lines.Line(number);
    unsigned long characters = 0;
    for (std::size_t byte = 0; byte <= line.size() + 1; ++byte) {
      ASSERT_EQ(lines.ColumnOf(number, byte), characters + 1)
          << "line " << number << " byte " << byte;
      if (byte < line.size() && KOLVSourceLines::StartsCharacter(line[byte])) {
        ASSERT_EQ(lines.ByteOf(number, characters + 1), byte)
            << "line " << number << " column " << characters + 1;
        ++characters;
      }
    }
    EXPECT_EQ(lines.ByteOf(number, characters + 1), line.size()) << "line " << number;
    EXPECT_EQ(lines.ByteOf(number, characters + 100), line.size()) << "line " << number;
    EXPECT_EQ(lines.ByteOf(number, 0), lines.ByteOf(number, 1)) << "line " << number;
  }
  EXPECT_EQ(lines.ByteOf(lines.Count() + 1, 1), 0u);
  EXPECT_EQ(lines.ColumnOf(lines.Count() + 1, 5), 1u);
}

TEST(SourceLines, CountColumnsInCharactersFromTheLineStart) {
  const std::string text = MixedText();
  ExpectColumnsCountedFromTheLineStart(KOLVSourceLines(text));
  ExpectColumnsCountedFromTheLineStart(KOLVSourceLines(std::string(300, 'x') + "\n" + text));
}

// Chunks that end inside a line, inside a character and on either side of a mark, and a first
// byte beyond ASCII that comes long after the start.
TEST(SourceLines, AppendedInChunksAnswerAsTheWholeBytesDo) {
  const std::string text = std::string(1000, 'x') + "\n" + MixedText();
  for (std::size_t chunk :
       {std::size_t{1}, std::size_t{7}, KOLVSourceLines::kMarkBytes - 1,
        KOLVSourceLines::kMarkBytes, KOLVSourceLines::kMarkBytes + 1, std::size_t{4096}}) {
    SCOPED_TRACE("chunks of " + std::to_string(chunk));
    KOLVSourceLines lines;
    lines.Reserve(text.size());
    for (std::size_t at = 0; at < text.size(); at += chunk) {
      lines.Append(text.data() + at, std::min(chunk, text.size() - at));
    }
    ASSERT_EQ(lines.Bytes(), text);
    ASSERT_EQ(lines.Count(), KOLVSourceLines(text).Count());
    ExpectColumnsCountedFromTheLineStart(lines);
  }
}

// The lines read so far answer while a line is still open: what the reader asks as it parses.
TEST(SourceLines, AnswerForALineStillOpen) {
  KOLVSourceLines lines;
  lines.Append("<a>\xC3\xA4", 5);
  EXPECT_EQ(lines.Count(), 1u);
  EXPECT_EQ(lines.ColumnOf(1, 5), 5u);
  lines.Append("\xC3\xA4<b/>", 6);
  EXPECT_EQ(lines.Line(1), "<a>\xC3\xA4\xC3\xA4<b/>");
  EXPECT_EQ(lines.ByteOf(1, 6), 7u);
  EXPECT_EQ(lines.ColumnOf(1, 7), 6u);
}

TEST(SourceLines, CharactersAreTheBytesThatStartOne) {
  EXPECT_EQ(KOLVSourceLines::Characters(""), 0u);
  EXPECT_EQ(KOLVSourceLines::Characters("abc"), 3u);
  EXPECT_EQ(KOLVSourceLines::Characters("\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"), 3u);
  EXPECT_EQ(KOLVSourceLines::Characters("\x80\x80x"), 1u) << "stray continuation bytes";
}

}  // namespace
