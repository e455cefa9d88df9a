// The checker's parts that the end-to-end suites reach only in part: the file URIs of SARIF
// logs, and which positions a rules file's suppression comments cover (many on one line too).
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Where the directives of one line go: each waits for the next start tag, whatever else
// comes between, and a comment inside a CDATA section or an instruction is text.
struct DirectiveCase {
  const char* name;
  std::string source;
  std::vector<KOLVAdvMergeFinding> covered;
  std::vector<KOLVAdvMergeFinding> shown;
};
void PrintTo(const DirectiveCase& c, std::ostream* os) {
  *os << c.name;
}

class DirectivesOnOneLine : public ::testing::TestWithParam<DirectiveCase> {};

TEST_P(DirectivesOnOneLine, CoverTheirNextStartTag) {
  const Suppressions suppressions = Suppressions::Of(SourceText::Of(GetParam().source));
  for (const KOLVAdvMergeFinding& finding : GetParam().covered) {
    EXPECT_TRUE(suppressions.Covers(finding)) << finding.code << " at " << finding.column;
  }
  for (const KOLVAdvMergeFinding& finding : GetParam().shown) {
    EXPECT_FALSE(suppressions.Covers(finding)) << finding.code << " at " << finding.column;
  }
}

const char kOff[] = "<!--xmplant-rules:disable=key-blanks-->";
const char kOffToo[] = "<!-- xmplant-rules: disable=empty-key -->";

INSTANTIATE_TEST_SUITE_P(
    Checker, DirectivesOnOneLine,
    ::testing::Values(
        DirectiveCase{"several before one element",
                      std::string("<MergeSet>") + kOff + "<!-- note -->" + kOffToo + "<Merge/>",
                      {At("key-blanks", 1, 104), At("empty-key", 1, 104)},
                      {At("key-blanks", 1, 1), At("empty-key", 1, 1)}},
        DirectiveCase{"each before its own element, columns in characters",
                      std::string("<MergeSet>\xC3\xA4") + kOff + "<a/>\xE2\x82\xAC" + kOffToo +
                          "<b/>" + kOff + "</x><c/>",
                      {At("key-blanks", 1, 51), At("empty-key", 1, 97), At("key-blanks", 1, 144)},
                      {At("empty-key", 1, 51), At("key-blanks", 1, 97), At("key-blanks", 1, 140)}},
        DirectiveCase{
            "comments in text are no directives",
            std::string("<MergeSet><![CDATA[") + kOff + "]]><?pi " + kOffToo + " ?><Merge/>",
            {},
            {At("key-blanks", 1, 111), At("empty-key", 1, 111)}},
        DirectiveCase{"a comment that does not end",
                      std::string("<MergeSet>") + kOff + "<!-- open <Merge/>",
                      {},
                      {At("key-blanks", 1, 60)}}),
    kolv_test::CaseNameOfRow());

// Thousands of directives on one line, each before an element of its own, the elements' columns
// running past what a short line has: each covers its own element, not its neighbours'.
TEST(Suppressions, ManyOnOneLineEachCoverTheirOwnElement) {
  const std::string pair = std::string(kOff) + "<Merge/>";
  std::string line = "<MergeSet>";
  for (int i = 0; i < 5000; ++i) {
    line += pair;
  }
  const Suppressions suppressions = Suppressions::Of(SourceText::Of(line + "</MergeSet>\n"));
  for (unsigned long i = 0; i < 5000; i += 499) {
    const unsigned long column = 11 + (i + 1) * std::string(kOff).size() + i * 8;
    EXPECT_TRUE(suppressions.Covers(At("key-blanks", 1, column))) << i;
    EXPECT_FALSE(suppressions.Covers(At("key-blanks", 1, column + 1))) << i;
  }
}

}  // namespace
