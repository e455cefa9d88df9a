// The table of finding kinds against the docs: the tables of codes in docs/rules-file.md and
// docs/configuration.md, read in that order, hold exactly the table's rows, in its order, each
// with the same code, severity and summary.
#include "KOLVFindingKind.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A row as the docs and the table both give it.
struct KindRow {
  std::string code;
  std::string severity;
  std::string summary;
  bool operator==(const KindRow& other) const {
    return code == other.code && severity == other.severity && summary == other.summary;
  }
};
void PrintTo(const KindRow& row, std::ostream* os) {
  *os << row.code << " | " << row.severity << " | " << row.summary;
}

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

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream in(line.substr(1));
  for (std::string cell; std::getline(in, cell, '|');) {
    const std::size_t first = cell.find_first_not_of(' ');
    const std::size_t last = cell.find_last_not_of(' ');
    cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
  }
  return cells;
}

// The rows of the table of codes in `doc` (the table whose header starts "| Code | Severity |").
std::vector<KindRow> DocRows(const std::string& doc) {
  std::ifstream in(std::string(KOLV_SOURCE_DIR) + "/docs/" + doc);
  std::vector<KindRow> rows;
  bool inTable = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| Code | Severity |", 0) == 0) {
      inTable = true;
      std::getline(in, line);  // the separator
      continue;
    }
    if (inTable && line.rfind("|", 0) != 0) {
      break;
    }
    if (inTable) {
      const std::vector<std::string> cells = Cells(line);
      const std::string& code = cells.at(0);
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
    EXPECT_EQ(&KOLVFindingKindOf(row.id), &row);
    EXPECT_TRUE(codes.insert(row.code).second) << "a code of two kinds";
    EXPECT_NE(row.severity, KOLVAdvMergeFinding::Severity::kNote) << "a note is no finding";
    const KOLVAdvMergeFinding finding = KOLVFindingOf(row.id);
    EXPECT_EQ(finding.code, row.code);
    EXPECT_EQ(finding.severity, row.severity);
  }
}

}  // namespace
