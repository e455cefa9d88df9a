// The checker's parts that the end-to-end suites reach only in part: the file URIs of SARIF
// logs, and which positions a rules file's suppression comments cover.
#include <gtest/gtest.h>

#include <string>

#include "CaseName.h"
#include "SarifLog.h"
#include "SourceText.h"
#include "Suppressions.h"

namespace {

struct UriCase {
  const char* name;
  std::string path;
  std::string uri;
};
// GoogleTest finds this by argument-dependent lookup, so a failure message shows the row's name
// instead of the raw bytes of the struct.
void PrintTo(const UriCase& c, std::ostream* os) {
  *os << c.name;
}

class SarifUri : public ::testing::TestWithParam<UriCase> {};

TEST_P(SarifUri, IsAReferenceToTheFile) {
  EXPECT_EQ(SarifLog::UriOf(GetParam().path), GetParam().uri);
}

INSTANTIATE_TEST_SUITE_P(
    Checker, SarifUri,
    ::testing::Values(UriCase{"relative", "rules/a_b-c.xml", "rules/a_b-c.xml"},
                      UriCase{"absolute", "/srv/rules/x.xml", "file:///srv/rules/x.xml"},
                      UriCase{"drive", "C:\\Rules\\x.xml", "file:///C:/Rules/x.xml"},
                      UriCase{"colon in a relative name", "a:b.xml", "a%3Ab.xml"},
                      UriCase{"blank, percent and hash", "my rules%#1.xml",
                              "my%20rules%25%231.xml"},
                      UriCase{"non-ASCII", "Anlage_M\xC3\xBCnchen.xml", "Anlage_M%C3%BCnchen.xml"},
                      UriCase{"standard input", "-", "-"}),
    kolv_test::CaseNameOfRow());

// Lines and columns count from 1, as the positions in the test below show. Fields not set here
// keep their defaults.
KOLVAdvMergeFinding At(const char* code, unsigned long line, unsigned long column) {
  KOLVAdvMergeFinding finding;
  finding.severity = KOLVAdvMergeFinding::Severity::kWarning;
  finding.code = code;
  finding.line = line;
  finding.column = column;
  return finding;
}

TEST(Suppressions, CoverTheNextStartTagOrTheFile) {
  const Suppressions suppressions = Suppressions::Of(
      SourceText::Of("<MergeSet>\n"
                     "  <!-- xmplant-rules: disable=duplicate-key,no-selector --><!-- other -->\n"
                     "  <?pi <Merge> ?>\n"
                     "  </Ignored>\n"
                     "    <Merge>\n"
                     "  <!-- xmplant-rules: disable-file=unknown-element -->\n"
                     "  <!-- xmplant-rules: disable=empty-key\n"
                     "       over two lines, so no directive -->\n"
                     "  <Merge/>\n"
                     "</MergeSet>\n"));
  EXPECT_TRUE(suppressions.Covers(At("duplicate-key", 5, 5)));
  EXPECT_TRUE(suppressions.Covers(At("no-selector", 5, 5)));
  EXPECT_FALSE(suppressions.Covers(At("duplicate-key", 9, 3))) << "only the next element";
  EXPECT_FALSE(suppressions.Covers(At("unknown-action", 5, 5))) << "only the codes named";
  EXPECT_FALSE(suppressions.Covers(At("duplicate-key", 3, 8))) << "not inside an instruction";
  EXPECT_TRUE(suppressions.Covers(At("unknown-element", 1, 1)));
  EXPECT_TRUE(suppressions.Covers(At("unknown-element", 9, 3)));
  EXPECT_FALSE(suppressions.Covers(At("empty-key", 9, 3)));
}

}  // namespace
