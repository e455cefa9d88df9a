// The ini lint, through the merge switch's scan of an ini text in memory: for each fault a rule
// author makes in XmPlant.ini, the warnings it gets (code, line, column), the value the scan
// takes, and a phrase of the first warning's message; every message is visible text.
#include "KOLVIniLint.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CaseName.h"
#include "KOLVMergeSwitch.h"
#include "KOLVVisibleText.h"
#include "ReportRecorder.h"

namespace {

using Recorder = kolv_test::ReportRecorder;

// An ini text scanned in memory: the warnings it gets (code, line, column), the value, and a
// phrase of the first warning's message.
struct IniFindingsCase {
  const char* name;
  // A std::string, not a char pointer, because some texts hold NUL bytes; those rows pass an
  // explicit length, such as 20 for a mark of 2 bytes and 9 UTF-16 characters.
  std::string ini;
  // No value and an empty value are different results: nullopt where the scan takes no key at all,
  // "" where the line is just "Merge=".
  std::optional<std::string> value;
  // The whole list in the order of reporting. A finding about the file rather than a place in it
  // has 0:0, as ini-no-key does; real lines and columns count from 1.
  std::vector<std::string> warnings;  // "code@line:column"
  const char* phrase;                 // in the first warning's message; nullptr: none
};
// Lets GoogleTest show a failing row by its name, rather than by its content, which can be 70,000
// characters long.
void PrintTo(const IniFindingsCase& c, std::ostream* os) {
  *os << c.name;
}

class IniFindings : public ::testing::TestWithParam<IniFindingsCase> {};

// Runs one row in four steps: scan the text, compare the value taken, compare the list of
// warnings, then look at the messages. The EXPECTs let the later steps run after a mismatch, so
// one failure shows both the value and the warnings.
TEST_P(IniFindings, NameTheFaultAndItsLine) {
  const IniFindingsCase& c = GetParam();
  Recorder recorder;
  // The switch is a temporary that reports into the recorder, which is declared before it and
  // outlives it, so the findings can still be read below. The text comes from memory; the second
  // argument only supplies a file name.
  const KOLVMergeSwitch::IniScan scan = KOLVMergeSwitch(&recorder).ScanIni(c.ini, "XmPlant.ini");
  EXPECT_EQ(scan.value, c.value);
  std::vector<std::string> warnings;
  // Points into recorder.findings, which stays valid because nothing is added to that list after
  // the scan.
  const KOLVAdvMergeFinding* first = nullptr;
  for (const KOLVAdvMergeFinding& finding : recorder.findings) {
    // Notes are left out, so a row need not list them and a clean ini may still produce some.
    // Errors would be counted along with the warnings.
    if (finding.severity != KOLVAdvMergeFinding::Severity::kNote) {
      warnings.push_back(finding.code + "@" + std::to_string(finding.line) + ":" +
                         std::to_string(finding.column));
      // Keeps the pointer once it is set, so the phrase is looked for in the first warning only.
      first = first != nullptr ? first : &finding;
    }
  }
  // An exact comparison: an extra warning, a missing one or a changed order fails the row. This is
  // what makes the rows with an empty list prove that a correct ini gets no warning.
  EXPECT_EQ(warnings, c.warnings);
  // Covers the notes too, unlike the loop above. The row with a control character depends on it:
  // the value keeps its raw escape byte, while the messages have to spell it out as "\x1B".
  for (const KOLVAdvMergeFinding& finding : recorder.findings) {
    EXPECT_TRUE(KOLVIsVisibleText(finding.message)) << finding.message;
  }
  if (c.phrase != nullptr) {
    // An ASSERT, because the next line dereferences the pointer: a row that has a phrase but got
    // no warning must stop here.
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->message.find(c.phrase), std::string::npos) << first->message;
  }
}

// Columns can be checked by counting. "Merge=" has 6 characters, so a fault at the start of the
// value is at column 7; in "Merge=rules.xml ; old" the semicolon is at 17. The value is what
// follows the first "=" of the line that holds the key: "X=1 Merge=R.xml" gives "1 Merge=R.xml",
// reported at 3. The key is found inside a longer text too, so ";Merge=old.xml" still sets the
// value and is reported at 2. A header that is not exact opens no filter section, hence three
// warnings from one misspelling.
INSTANTIATE_TEST_SUITE_P(
    MergeSwitch, IniFindings,
    ::testing::Values(
        IniFindingsCase{"sample home ini is clean",
                        "[general]\nUnits=mm\n[filter]\nMerge=Advanced_Merge.xml\n[output]\n",
                        "Advanced_Merge.xml",
                        {},
                        nullptr},
        IniFindingsCase{"key typo",
                        "[filter]\nMerg=x.xml\n",
                        std::nullopt,
                        {"ini-key-misspelled@2:1", "ini-no-key@0:0"},
                        "did you mean \"Merge=\"?"},
        IniFindingsCase{"key in lower case",
                        "[filter]\nmerge=x.xml\n",
                        std::nullopt,
                        {"ini-key-misspelled@2:1", "ini-no-key@0:0"},
                        "case-sensitive"},
        IniFindingsCase{"blanks around the equals sign",
                        "[filter]\nMerge = x.xml\n",
                        std::nullopt,
                        {"ini-key-misspelled@2:1", "ini-no-key@0:0"},
                        "no blank before \"=\""},
        IniFindingsCase{
            "section name with a plural s",
            "[filters]\nMerge=x.xml\n",
            std::nullopt,
            {"ini-section-misspelled@1:1", "ini-key-outside-filter@2:1", "ini-no-key@0:0"},
            "did you mean \"[filter]\"?"},
        IniFindingsCase{
            "section name with a capital",
            "[Filter]\nMerge=x.xml\n",
            std::nullopt,
            {"ini-section-misspelled@1:1", "ini-key-outside-filter@2:1", "ini-no-key@0:0"},
            "case-sensitive"},
        IniFindingsCase{
            "header with a trailing blank",
            "[filter] \nMerge=x.xml\n",
            std::nullopt,
            {"ini-section-misspelled@1:1", "ini-key-outside-filter@2:1", "ini-no-key@0:0"},
            "no blank before or behind"},
        IniFindingsCase{"key before any section",
                        "Merge=x.xml\n[filter]\n",
                        std::nullopt,
                        {"ini-key-outside-filter@1:1", "ini-no-key@0:0"},
                        "before any section header"},
        IniFindingsCase{"UTF-8 byte order mark",
                        "\xEF\xBB\xBF[filter]\nMerge=x.xml\n",
                        std::nullopt,
                        {"ini-bom@1:1", "ini-key-outside-filter@2:1", "ini-no-key@0:0"},
                        "save the file without a byte order mark"},
        IniFindingsCase{"UTF-16 with its byte order mark",
                        std::string("\xFF\xFE[\0f\0i\0l\0t\0e\0r\0]\0\n\0", 20),
                        std::nullopt,
                        {"ini-not-text@1:1", "ini-no-key@0:0"},
                        "UTF-16"},
        IniFindingsCase{"UTF-16 without a byte order mark",
                        std::string("[\0f\0i\0l\0t\0e\0r\0]\0\n\0", 18),
                        std::nullopt,
                        {"ini-not-text@1:2", "ini-no-key@0:0"},
                        "UTF-16"},
        IniFindingsCase{"empty file", "", std::nullopt, {"ini-no-key@0:0"}, "is empty"},
        IniFindingsCase{"no filter header",
                        "[general]\nX=1\n",
                        std::nullopt,
                        {"ini-no-key@0:0"},
                        "exactly \"[filter]\""},
        IniFindingsCase{"commented-out key",
                        "[filter]\n;Merge=old.xml\n",
                        "old.xml",
                        {"ini-comment@2:1"},
                        "no comment syntax"},
        IniFindingsCase{"quoted value",
                        "[filter]\nMerge=\"x.xml\"\n",
                        "\"x.xml\"",
                        {"ini-quoted-value@2:7"},
                        "quotes are not removed"},
        IniFindingsCase{"trailing blank in the value",
                        "[filter]\nMerge=x.xml \n",
                        "x.xml ",
                        {"ini-value-blanks@2:7"},
                        "\"x.xml \""},
        IniFindingsCase{"value behind another key's equals sign",
                        "[filter]\nX=1 Merge=R.xml\n",
                        "1 Merge=R.xml",
                        {"ini-value-after-first-equals@2:3"},
                        "first \"=\""},
        IniFindingsCase{"key inside a longer name",
                        "[filter]\nAutoMerge=A.xml\n",
                        "A.xml",
                        {"ini-key-inside-line@2:5"},
                        "\"AutoMerge=\""},
        IniFindingsCase{"empty value",
                        "[filter]\nMerge=\n",
                        "",
                        {"ini-empty-value@2:7"},
                        "Filter folder itself"},
        IniFindingsCase{"keys that begin with Merge",
                        "[filter]\nMergeLevel=2\nMergeMode=fast\nMerge=R.xml\n",
                        "R.xml",
                        {},
                        nullptr},
        IniFindingsCase{"inline comment",
                        "[filter]\nMerge=rules.xml ; old\n",
                        "rules.xml ; old",
                        {"ini-inline-comment@2:17"},
                        "\"; old\" is part of the rules file's name"},
        IniFindingsCase{
            "semicolon inside a name", "[filter]\nMerge=rules;2.xml\n", "rules;2.xml", {}, nullptr},
        IniFindingsCase{"control character",
                        "[filter]\nMerge=rules\x1B]0;x\x07.xml\n",
                        "rules\x1B]0;x\x07.xml",
                        {"ini-control-character@2:12"},
                        "the control character \"\\x1B\""},
        IniFindingsCase{"long line before the key is read through",
                        "[general]\n" + std::string(5000, 'x') + "\n[filter]\nMerge=R.xml\n",
                        "R.xml",
                        {},
                        nullptr},
        IniFindingsCase{"long value is kept whole",
                        "[filter]\nMerge=" + std::string(70000, 'v') + "\n",
                        std::string(70000, 'v'),
                        {},
                        nullptr},
        IniFindingsCase{"key far behind another key's equals sign",
                        "[filter]\nX=" + std::string(70000, 'x') + " Merge=R.xml\n",
                        std::string(70000, 'x') + " Merge=R.xml",
                        {"ini-value-after-first-equals@2:3"},
                        "first \"=\""},
        IniFindingsCase{"NUL ends the value",
                        std::string("[filter]\nMerge=R.xml\0old.xml\n", 29),
                        "R.xml",
                        {"ini-not-text@2:12"},
                        "ends the text of its line"}),
    kolv_test::CaseNameOfRow());

}  // namespace
