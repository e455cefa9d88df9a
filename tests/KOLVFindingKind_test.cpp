// The table of finding kinds against the docs: the tables of codes in docs/rules-file.md and
// docs/configuration.md, read in that order, hold exactly the table's rows, in its order, each
// with the same code, severity and summary. And the messages filled from the rows: the slot
// syntax (plain slots, choices by number, flag and text, nested slots, "%%"), the check that a
// call's names fit a message, which the compiler applies to every call, and a row filled
// through its kind.
#include "KOLVFindingKind.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CaseName.h"
#include "KOLVFindingMessage.h"

namespace {

namespace slot = kolv_slot;
using Fill = kolv_message::Fill;

// A row as the docs and the table both give it.
struct KindRow {
  std::string code;
  std::string severity;
  std::string summary;
  // Compares all three columns, so a single changed word in a summary makes two rows differ. The
  // vector comparison in the docs test rests on this operator.
  bool operator==(const KindRow& other) const {
    return code == other.code && severity == other.severity && summary == other.summary;
  }
};
// GoogleTest finds this overload by argument-dependent lookup and uses it to show a row as text
// when a comparison fails.
void PrintTo(const KindRow& row, std::ostream* os) {
  *os << row.code << " | " << row.severity << " | " << row.summary;
}

// Gives the word that the Severity column of the docs must hold, in lower case. The switch has no
// default, so a compiler that warns about unhandled enumerators points here when a severity is
// added.
const char* SeverityWord(KOLVAdvMergeFinding::Severity severity) {
  switch (severity) {
    case KOLVAdvMergeFinding::Severity::kNote:
      return "note";
    case KOLVAdvMergeFinding::Severity::kWarning:
      return "warning";
    case KOLVAdvMergeFinding::Severity::kError:
      return "error";
  }
  return "";
}

// Drops the leading bar and lets each further bar end a cell, so "| a | b |" gives "a" and "b" and
// no third cell. The line must not be empty, as substr(1) would throw; DocRows passes only lines
// that begin with a bar. Every bar splits, so a cell cannot contain one.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream in(line.substr(1));
  for (std::string cell; std::getline(in, cell, '|');) {
    const std::size_t first = cell.find_first_not_of(' ');
    const std::size_t last = cell.find_last_not_of(' ');
    // A cell of blanks only has no first character to keep; without this case substr would get
    // npos as its start and throw.
    cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
  }
  return cells;
}

// The rows of the table of codes in `doc` (the table whose header starts "| Code | Severity |").
std::vector<KindRow> DocRows(const std::string& doc) {
  // A file that cannot be opened yields no lines and so no rows, which the caller's check for an
  // empty list reports.
  std::ifstream in(std::string(KOLV_SOURCE_DIR) + "/docs/" + doc);
  std::vector<KindRow> rows;
  bool inTable = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| Code | Severity |", 0) == 0) {
      inTable = true;
      std::getline(in, line);  // the separator
      continue;
    }
    // The first line without a leading bar ends the table, so later tables of the same document
    // are not read.
    if (inTable && line.rfind("|", 0) != 0) {
      break;
    }
    if (inTable) {
      const std::vector<std::string> cells = Cells(line);
      // Each code is the target of the link that --help, SARIF and checkstyle give for it:
      // <a id="CODE"></a>`CODE`.
      const std::string& cell = cells.at(0);
      // For the code no-home, the anchor's opening takes 7 characters and the code 7 more, so the
      // closing quote is at 14 and anchorEnd is 15. The anchor is then the 15 - 8 = 7 characters
      // from 7 on, and the visible code starts behind the 5 characters of the closing part, at 20.
      const std::size_t anchorEnd = cell.find("></a>");
      const std::string anchor = cell.rfind("<a id=\"", 0) == 0 && anchorEnd != std::string::npos
                                     ? cell.substr(7, anchorEnd - 8)
                                     : std::string();
      const std::string code = anchorEnd != std::string::npos ? cell.substr(anchorEnd + 5) : cell;
      // Cuts the backquotes off both ends of the code. This is an EXPECT because an ASSERT returns
      // without a value, which a function returning a vector cannot do.
      EXPECT_EQ(anchor, code.substr(1, code.size() - 2)) << doc << ": " << line;
      // at() throws for a row of fewer than three cells, so such a row fails the test instead of
      // reading past the end.
      rows.push_back({code.substr(1, code.size() - 2), cells.at(1), cells.at(2)});
    }
  }
  return rows;
}

TEST(KOLVFindingKind, DocsTablesHoldEveryKindRowForRow) {
  std::vector<KindRow> documented = DocRows("rules-file.md");
  const std::vector<KindRow> switchRows = DocRows("configuration.md");
  ASSERT_FALSE(documented.empty()) << "no table of codes in docs/rules-file.md";
  ASSERT_FALSE(switchRows.empty()) << "no table of codes in docs/configuration.md";
  // The order counts: the kinds of rules-file.md come first in the table, those of
  // configuration.md behind them. A new kind needs the same place in the docs and in the table.
  documented.insert(documented.end(), switchRows.begin(), switchRows.end());
  std::vector<KindRow> table;
  for (const KOLVFindingKindRow& row : kKOLVFindingKinds) {
    table.push_back({row.code, SeverityWord(row.severity), row.summary});
  }
  EXPECT_EQ(documented, table);
}

TEST(KOLVFindingKind, EachRowIsItsIdsAndItsCodeIsItsOwn) {
  std::set<std::string> codes;
  for (std::size_t i = 0; i < std::size(kKOLVFindingKinds); ++i) {
    const KOLVFindingKindRow& row = kKOLVFindingKinds[i];
    SCOPED_TRACE(row.code);
    // Compares addresses, not contents: looking up a row's id must lead back to this very element.
    EXPECT_EQ(&KOLVFindingKindOf(row.id), &row);
    EXPECT_TRUE(codes.insert(row.code).second) << "a code of two kinds";
    EXPECT_NE(row.severity, KOLVAdvMergeFinding::Severity::kNote) << "a note is no finding";
    // This form takes the kind at run time and gets no slot values, so only code and severity are
    // compared here.
    const KOLVAdvMergeFinding finding = KOLVFindingOf(row.id);
    EXPECT_EQ(finding.code, row.code);
    EXPECT_EQ(finding.severity, row.severity);
  }
}

struct FillCase {
  const char* name;
  const char* text;
  std::vector<Fill> fills;
  std::string filled;
};
void PrintTo(const FillCase& c, std::ostream* os) {
  *os << c.name;
}

class Filled : public ::testing::TestWithParam<FillCase> {};

TEST_P(Filled, IsTheTextWithEachSlotReplaced) {
  const FillCase& c = GetParam();
  ASSERT_TRUE(KOLVMessageWellFormed(c.text));
  // For a case without fills, data() may be null while the count is 0.
  EXPECT_EQ(KOLVFilledMessage(c.text, c.fills.data(), c.fills.size()), c.filled);
}

// Alternatives count from 0: in "item%{n|s||s}" 0 takes "s", 1 the empty one, and 7, past the end,
// the last "s". A flag or a text picks between two: false or empty text the first, true or other
// text the second. So blanks = false and case = true give " (case)" from the inner choice, then ":
// typo".
INSTANTIATE_TEST_SUITE_P(
    Syntax, Filled,
    ::testing::Values(
        FillCase{"no slot", "is empty", {}, "is empty"},
        FillCase{
            "text slot", "names %{path}: off", {{"path", "\"D:\\X\""}}, "names \"D:\\X\": off"},
        FillCase{"number slot",
                 "more than %{entries} entries",
                 {{"entries", 1000}},
                 "more than 1000 entries"},
        FillCase{
            "slot twice and slots side by side", "%{a}%{b}=%{a}", {{"a", "x"}, {"b", "y"}}, "xy=x"},
        FillCase{"percent signs", "100%% of %{n}%, %x", {{"n", 3}}, "100% of 3%, %x"},
        FillCase{"bars and braces outside a choice", "a|b} %{n}", {{"n", "c"}}, "a|b} c"},
        FillCase{"plural of none", "%{n} item%{n|s||s}", {{"n", 0}}, "0 items"},
        FillCase{"plural of one", "%{n} item%{n|s||s}", {{"n", 1}}, "1 item"},
        FillCase{"plural of many", "%{n} item%{n|s||s}", {{"n", 7}}, "7 items"},
        FillCase{"choice by a flag",
                 "x%{case|| (names are case-sensitive)}",
                 {{"case", true}},
                 "x (names are case-sensitive)"},
        FillCase{
            "choice by an empty text", "%{meant||: did you mean %{meant}?}", {{"meant", ""}}, ""},
        FillCase{"choice by a text",
                 "%{meant||: did you mean %{meant}?}",
                 {{"meant", "<Merge>"}},
                 ": did you mean <Merge>?"},
        FillCase{"choice in a choice",
                 "%{blanks|%{case|| (case)}: typo|: blanks}",
                 {{"blanks", false}, {"case", true}},
                 " (case): typo"},
        FillCase{"unchosen alternatives hold slots",
                 "%{how|opened (%{error})|read at line %{line}}",
                 {{"how", 1}, {"error", "denied"}, {"line", 4}},
                 "read at line 4"},
        FillCase{"a slot without a value is empty", "[%{missing}]", {}, "[]"}),
    kolv_test::CaseNameOfRow());

struct FitCase {
  const char* name;
  const char* text;
  std::vector<std::string_view> names;
  bool fits;
};
void PrintTo(const FitCase& c, std::ostream* os) {
  *os << c.name;
}

class Fit : public ::testing::TestWithParam<FitCase> {};

// The names are compared as a set without order: "b", "a" fits a text that uses a before b, but a
// name given twice does not fit.
TEST_P(Fit, HoldsWhenTheNamesAreExactlyThoseOfTheSlots) {
  const FitCase& c = GetParam();
  EXPECT_EQ(KOLVSlotsFit(c.text, c.names.data(), c.names.size()), c.fits);
}

// The rows with an open slot or a bad name expect false even though the names match what stands in
// the braces: a malformed text fits no call.
INSTANTIATE_TEST_SUITE_P(
    Names, Fit,
    ::testing::Values(FitCase{"exact", "%{a} and %{b}", {"b", "a"}, true},
                      FitCase{"no slot, no name", "plain", {}, true},
                      FitCase{"slot without a value", "%{a} and %{b}", {"a"}, false},
                      FitCase{"value without a slot", "%{a}", {"a", "b"}, false},
                      FitCase{"name given twice", "%{a}", {"a", "a"}, false},
                      FitCase{"slot inside an alternative", "%{c|x|%{d}}", {"c", "d"}, true},
                      FitCase{"alternative's slot left out", "%{c|x|%{d}}", {"c"}, false},
                      FitCase{"open slot", "%{a", {"a"}, false},
                      FitCase{"open choice", "%{a|x|y", {"a"}, false},
                      FitCase{"empty name", "%{}", {}, false},
                      FitCase{"capital in a name", "%{Path}", {"Path"}, false},
                      FitCase{"blank in a name", "%{a b}", {"a b"}, false}),
    kolv_test::CaseNameOfRow());

// One row covers three sentences, chosen by the number of entries: 0, 1 and, with 12, the last
// alternative, which also prints the number.
TEST(KOLVFindingMessage, KindGivesCodeSeverityAndTheFilledRow) {
  const KOLVAdvMergeFinding none = KOLVFindingOf<KOLVFindingKind::kNoHome>(slot::kEntries = 0);
  EXPECT_EQ(none.code, "no-home");
  EXPECT_EQ(none.severity, KOLVAdvMergeFinding::Severity::kWarning);
  EXPECT_EQ(none.message, "is not set either: there is no XMpLant home");
  EXPECT_EQ(KOLVFindingOf<KOLVFindingKind::kNoHome>(slot::kEntries = 1).message,
            "its one entry leads to no existing resources/XMpLant folder: there is no XMpLant "
            "home");
  EXPECT_EQ(KOLVFindingOf<KOLVFindingKind::kNoHome>(slot::kEntries = 12).message,
            "none of its 12 entries leads to an existing resources/XMpLant folder: there is no "
            "XMpLant home");
}

// The quoted string is destroyed at the end of the full expression, so its text must be in the
// message by then.
TEST(KOLVFindingMessage, TextValueMayBeATemporaryOfTheCall) {
  const std::string value = "a.xml";
  EXPECT_EQ(
      KOLVFindingOf<KOLVFindingKind::kIniQuotedValue>(slot::kValue = "\"" + value + "\"").message,
      "quotes are not removed: they become part of the rules file's name \"a.xml\"");
}

}  // namespace
