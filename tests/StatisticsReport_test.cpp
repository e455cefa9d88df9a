// The demo's statistics outputs on a store filled by hand: totals that mix the per-type
// tallies with an untyped counter a host may have lowered below zero, CSV quoting, and the
// HTML page's text kept out of its markup and script.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "CaseName.h"
#include "KOLVObjectInfoData.h"
#include "StatisticsCsv.h"
#include "StatisticsJson.h"
#include "StatisticsPage.h"
#include "StatisticsReport.h"
#include "StatisticsText.h"
#include "TestText.h"

namespace {

using kolv_test::Utf8;

struct DiscardedCase {
  std::string name;
  int typed;    // discarded objects of type "Grating"
  int untyped;  // added to the untyped counter as it is
  std::string total;
};

void PrintTo(const DiscardedCase& row, std::ostream* out) {
  *out << row.name;
}

class DiscardedTotalTest : public ::testing::TestWithParam<DiscardedCase> {
 protected:
  static StatisticsReport ReportOf(const DiscardedCase& row) {
    KOLVObjectInfoData data;
    for (int i = 0; i < row.typed; ++i) {
      data.IncrementDiscardMap(Utf8("Grating"));
    }
    data.IncrementSourceDiscardedObjectCount(row.untyped);
    return StatisticsReport(data);
  }
};

TEST_P(DiscardedTotalTest, TextReportAddsTheUntypedCountWithItsSign) {
  const DiscardedCase& row = GetParam();
  std::ostringstream text;
  StatisticsText(ReportOf(row)).Write(text);
  const std::string expected = "  discarded           " + row.total + "  (" +
                               std::to_string(row.typed) + " by type, " +
                               std::to_string(row.untyped) + " without a type)\n";
  EXPECT_NE(text.str().find(expected), std::string::npos) << text.str();
}

TEST_P(DiscardedTotalTest, JsonTotalIsTheSignedSum) {
  const DiscardedCase& row = GetParam();
  const auto discarded =
      StatisticsJson(ReportOf(row)).Document()["stable"]["sourceObjects"]["discarded"];
  EXPECT_EQ(discarded["total"].dump(), row.total);
  EXPECT_EQ(discarded["withoutType"], row.untyped);
  EXPECT_EQ(discarded["byType"].value("Grating", 0), row.typed);
}

INSTANTIATE_TEST_SUITE_P(
    StatisticsReport, DiscardedTotalTest,
    ::testing::Values(DiscardedCase{"positive untyped", 2, 3, "5"},
                      DiscardedCase{"untyped lowered below the typed", 5, -2, "3"},
                      DiscardedCase{"untyped cancels the typed", 4, -4, "0"},
                      DiscardedCase{"untyped lowered past the typed", 2, -3, "-1"},
                      DiscardedCase{"lowest untyped", 0, INT_MIN, std::to_string(INT_MIN)}),
    kolv_test::CaseNameOfRow());

// One row per type of any tally, in type order, with a zero where a tally lacks the type.
TEST(StatisticsReportTest, CsvHasOneRowPerTypeOfAnyTally) {
  KOLVObjectInfoData data;
  data.IncrementReadMap(Utf8("Pipe"));
  data.IncrementReadMap(Utf8("Pipe"));
  data.IncrementCreateMap(Utf8("Pipe"));
  data.IncrementDiscardMap(Utf8("Grating"));
  data.IncrementReadMap(Utf8("Say \"hi\", then"));
  std::ostringstream csv;
  StatisticsCsv(StatisticsReport(data)).Write(csv);
  EXPECT_EQ(csv.str(),
            "type,read,created,discarded,merged,collapsed\r\n"
            "\"Grating\",0,0,1,0,0\r\n"
            "\"Pipe\",2,1,0,0,0\r\n"
            "\"Say \"\"hi\"\", then\",1,0,0,0,0\r\n");
}

// The objects without a type have a row of their own under an empty type, with each count
// as the store keeps it (a host may lower one below zero); none when there are none.
TEST(StatisticsReportTest, CsvHasARowForObjectsWithoutAType) {
  KOLVObjectInfoData data;
  data.IncrementReadMap(Utf8("Pipe"));
  data.IncrementSourceRealObjectCount();
  data.IncrementSourceRealObjectCount();
  data.IncrementSourceDiscardedObjectCount(-1);
  std::ostringstream csv;
  StatisticsCsv(StatisticsReport(data)).Write(csv);
  EXPECT_EQ(csv.str(),
            "type,read,created,discarded,merged,collapsed\r\n"
            "\"Pipe\",1,0,0,0,0\r\n"
            "\"\",2,0,-1,0,0\r\n");
}

struct CsvCellCase {
  std::string name;
  std::string type;
  std::string cell;  // the first cell of the type's row
};

void PrintTo(const CsvCellCase& row, std::ostream* out) {
  *out << row.name;
}

class CsvCellTest : public ::testing::TestWithParam<CsvCellCase> {};

// A type that a spreadsheet would evaluate is written as text; any other type as it is.
TEST_P(CsvCellTest, TypeIsTextToASpreadsheet) {
  KOLVObjectInfoData data;
  data.IncrementReadMap(Utf8(GetParam().type.c_str()));
  std::ostringstream csv;
  StatisticsCsv(StatisticsReport(data)).Write(csv);
  EXPECT_EQ(csv.str(), "type,read,created,discarded,merged,collapsed\r\n" + GetParam().cell +
                           ",1,0,0,0,0\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    StatisticsReport, CsvCellTest,
    ::testing::Values(CsvCellCase{"formula", "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
                      CsvCellCase{"plus", "+cmd|' /C calc'!A0", "\"'+cmd|' /C calc'!A0\""},
                      CsvCellCase{"at", "@SUM(A1)", "\"'@SUM(A1)\""},
                      CsvCellCase{"minus", "-2+3", "\"'-2+3\""},
                      CsvCellCase{"tab", "\t=1+1", "\"'\t=1+1\""},
                      CsvCellCase{"carriage return", "\r=1", "\"'\r=1\""},
                      CsvCellCase{"equals inside", "Pipe=1", "\"Pipe=1\""},
                      CsvCellCase{"quote first", "'quoted", "\"'quoted\""}),
    kolv_test::CaseNameOfRow());

// The text report's tallies of a store whose read objects have the classes `types`.
std::vector<std::string> TallyLines(const std::vector<std::string>& types) {
  KOLVObjectInfoData data;
  for (const std::string& type : types) {
    data.IncrementReadMap(Utf8(type));
    data.IncrementCreateMap(Utf8(type));
  }
  data.IncrementDiscardMap(Utf8("Grating"));
  std::ostringstream text;
  StatisticsText(StatisticsReport(data)).Write(text);
  std::istringstream report(text.str());
  std::vector<std::string> lines;
  bool inTallies = false;
  for (std::string line; std::getline(report, line);) {
    if (line.rfind("Failures", 0) == 0) {
      break;
    }
    inTallies = inTallies || line == "Read by type, most first";
    if (inTallies && line.rfind("  ", 0) == 0) {
      lines.push_back(line);
    }
  }
  return lines;
}

struct ColumnCase {
  std::string name;
  std::vector<std::string> types;
  std::string longestShown;  // the longest name as the tallies show it
  std::size_t column;        // where every count starts, in characters after the indent
};

void PrintTo(const ColumnCase& row, std::ostream* out) {
  *out << row.name;
}

class TallyColumnTest : public ::testing::TestWithParam<ColumnCase> {};

// Every count of every tally starts in one column, found from the longest name shown; a name
// past the cap is shortened on a character boundary, with "..." where it was cut.
TEST_P(TallyColumnTest, CountsStandInOneColumn) {
  const ColumnCase& row = GetParam();
  const std::vector<std::string> lines = TallyLines(row.types);
  ASSERT_EQ(lines.size(), 2 * row.types.size() + 1);
  bool longestSeen = false;
  for (const std::string& line : lines) {
    const std::size_t count = line.find_last_of(' ') + 1;
    const std::string name = line.substr(2, line.find("  ", 2) - 2);
    std::size_t characters = 0;
    for (const char c : line.substr(0, count)) {
      characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    EXPECT_EQ(characters, 2 + row.column) << line;
    EXPECT_EQ(line.substr(count), "1") << line;
    longestSeen = longestSeen || name == row.longestShown;
  }
  EXPECT_TRUE(longestSeen) << row.longestShown;
}

const std::string kFortyTwo = "PipingNetworkSegmentActuatingSystemLabelXY";  // 42 characters

INSTANTIATE_TEST_SUITE_P(
    StatisticsReport, TallyColumnTest,
    ::testing::Values(
        ColumnCase{"short names keep the report column", {"Pipe", "Elbow"}, "Grating", 20},
        ColumnCase{"eighteen characters fit the report column",
                   {"PipingNetworkRoute", "Pipe"},
                   "PipingNetworkRoute",
                   20},
        ColumnCase{"long names widen the column",
                   {"ActuatingSystemNumberLabel", "PipingNetworkSegment", "Pipe"},
                   "ActuatingSystemNumberLabel",
                   28},
        ColumnCase{"forty characters are shown whole",
                   {kFortyTwo.substr(0, 40), "Pipe"},
                   kFortyTwo.substr(0, 40),
                   42},
        ColumnCase{"longer names are shortened to forty",
                   {kFortyTwo, "Pipe"},
                   kFortyTwo.substr(0, 37) + "...",
                   42},
        ColumnCase{"a multibyte name is cut between characters",
                   {std::string(36, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "Pipe"},
                   std::string(36, 'a') + "\xC3\xA9...",
                   42},
        ColumnCase{"multibyte names are measured in characters",
                   {"R\xC3\xB6hrenleitungsabschnitt", "Pipe"},
                   "R\xC3\xB6hrenleitungsabschnitt",
                   25}),
    kolv_test::CaseNameOfRow());

// The report's layout for short names, as it always was.
TEST(StatisticsReportTest, ShortNamesKeepTheirLayout) {
  EXPECT_EQ(TallyLines({"Pipe"}),
            (std::vector<std::string>{"  Pipe                1", "  Pipe                1",
                                      "  Grating             1"}));
}

// The page opens with what a reader acts on: the totals and every failure (its text kept out
// of the markup) come before the chart.
TEST(StatisticsReportTest, HtmlShowsTheFailuresBeforeTheChart) {
  KOLVObjectInfoData data;
  data.IncrementReadMap(Utf8("Pipe"));
  KOLVString reason = Utf8("no <ComponentClass>");
  KOLVString pid = Utf8("X-1");
  data.SetKOReasonAndPID(reason, pid);
  std::ostringstream html;
  StatisticsPage(StatisticsReport(data)).Write(html);
  const std::string page = html.str();
  const std::size_t chart = page.find("<svg id=\"chart\"");
  ASSERT_NE(chart, std::string::npos) << page;
  EXPECT_LT(page.find("<table id=\"totals\">"), chart) << page;
  EXPECT_LT(page.find("<h2>Failures (1)</h2>\n<table id=\"failures\">\n<tr><th>PID</th><th>reason"
                      "</th></tr>\n<tr><td>X-1</td><td>no &lt;ComponentClass&gt;</td></tr>\n"),
            chart)
      << page;
}

// A type text is data: it may not end the page's script or add markup.
TEST(StatisticsReportTest, HtmlKeepsTypeTextsOutOfTheMarkup) {
  KOLVObjectInfoData data;
  data.IncrementReadMap(Utf8("</script><b>bold</b>"));
  KOLVString type = Utf8("<i>type</i> & more");
  data.SetTranslationType(type);
  std::ostringstream html;
  StatisticsPage(StatisticsReport(data)).Write(html);
  const std::string page = html.str();
  EXPECT_EQ(page.find("<b>"), std::string::npos) << page;
  EXPECT_EQ(page.find("<i>"), std::string::npos) << page;
  EXPECT_NE(page.find("&lt;i&gt;type&lt;/i&gt; &amp; more"), std::string::npos) << page;
  EXPECT_NE(page.find("\\u003c/script>\\u003cb>bold\\u003c/b>"), std::string::npos) << page;
}

}  // namespace
