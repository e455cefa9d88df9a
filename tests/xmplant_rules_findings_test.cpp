// End to end: the findings xmplant-rules reports for rules files with one kind of mistake each,
// in the order of the file, with what Load returned and the rules filed.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CaseName.h"
#include "ProgramRun.h"
#include "TestEnvironment.h"
#include "XmplantRulesTest.h"

namespace {

using kolv_test::OneRule;
using kolv_test::ProgramRun;
using kolv_test::XmplantRulesTest;

// A rules file with one kind of mistake: the findings the checker reports for it (in the
// order of the file), what Load returned and the rules filed ("S3DType:Pipe").
struct RulesFindingCase {
  // Also serves as the case name that GoogleTest shows, by way of the name generator that ends the
  // table. The rows use blanks and hyphens, which GoogleTest does not accept in a test name, so
  // the generator has to replace them, and two rows whose names come out the same would collide.
  const char* name;
  // The whole file, byte for byte. It is a std::string because some rows hold NUL bytes: 512 of
  // them after the root element, or one after each character in UTF-16. A plain char pointer would
  // end at the first of them and the row would test a shorter file.
  std::string text;
  std::vector<std::string> findings;  // "code@line:column"
  // -1 when the file cannot be parsed, otherwise a count of rules that can be larger than the
  // number filed. Two rules with the same key give 2 with one key filed, a single Merge inside two
  // nested MergeSets also gives 2, and a rule whose first selector names neither map gives 1 with
  // nothing filed.
  int load;
  // Keys of the S3DType map come before those of ComponentClass, because the test collects the
  // maps in that order. The key stands unquoted after the colon, so "S3DType:" means a rule filed
  // under the empty key, which is not the same as an empty list.
  std::vector<std::string> filed;
  // Where a row expects several findings, the phrase has to belong to the one listed first; the
  // messages of the later ones are not compared.
  const char* phrase;  // in the first finding's message; nullptr: not checked
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the struct. Without it, a failing row would be printed as the raw bytes of the object,
// pointers included, which says nothing about the case.
void PrintTo(const RulesFindingCase& c, std::ostream* os) {
  *os << c.name;
}

// ASCII `text` as UTF-16 little-endian with a byte order mark.
std::string Utf16LE(const std::string& text) {
  // The mark U+FEFF with its low byte first. A UTF-32 little-endian file begins with the same two
  // bytes followed by two zero bytes, which is why the table has a UTF-32 row as well: it must be
  // refused, not taken for UTF-16.
  std::string bytes = "\xFF\xFE";
  // Each input byte becomes one 16-bit unit, so "<" (0x3C) turns into 3C 00. This holds for ASCII
  // only: the two UTF-8 bytes C3 9F would come out as two separate characters instead of one.
  for (char c : text) {
    bytes += c;
    // Added as a char on purpose: appending the literal "\0" would add nothing, since a C string
    // ends at its first NUL.
    bytes += '\0';
  }
  // The length is 2 + 2n bytes for n characters, so always even. The row with a stray last byte
  // relies on this: the single "\n" added after the call leaves half a unit at the end.
  return bytes;
}

const std::string kPipeRule = OneRule("merge", "<Selection S3DType=\"Pipe\"/>");

// WithParamInterface adds GetParam without a second ::testing::Test base. TestWithParam would
// bring one in beside the one that XmplantRulesTest already has to supply for a fixture, and the
// conversion to Test would be ambiguous.
class RulesFindings : public XmplantRulesTest,
                      public ::testing::WithParamInterface<RulesFindingCase> {
 protected:
  // GoogleTest builds a new fixture object for each row, so this member is constructed again for
  // each one, and it outlives the last program run in the test body.
  kolv_test::TemporaryDirectory directory_{"xmplant-rules-findings"};
};

// The rules file is written once and the program is then run on it several times: with --json for
// the exact comparison, then with --quiet and --strict for the text form and the exit status. A
// row with findings takes four runs, a row without takes two. The checks are EXPECT, not ASSERT,
// so one mismatch does not hide the others in the same row.
TEST_P(RulesFindings, PointAtTheFault) {
  const RulesFindingCase& c = GetParam();
  // Kept as the exact string handed to the program, because the findings are expected to repeat it
  // unchanged, both in the JSON "file" member and at the start of the text line.
  const std::string path = (directory_.path() / "rules.xml").string();
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the program opens the file; a named stream would still hold the text in its buffer. Binary
  // mode keeps "\n" as one byte. Where text mode writes "\r\n", the extra byte would shift the
  // 16-bit units of the UTF-16 rows.
  std::ofstream(path, std::ios::binary) << c.text;

  const ProgramRun run = RunOn(path, "--json");
  // The document is const, and reading a missing key of a const nlohmann::json object is
  // undefined, not null. So the program has to write "findings", "load" and "rules" with both maps
  // for every row, also for files that Load refuses with -1.
  const nlohmann::json document = Json(run);
  std::vector<std::string> findings;
  for (const auto& finding : document["findings"]) {
    EXPECT_EQ(finding["file"], path);
    findings.push_back(finding["code"].get<std::string>() + "@" + finding["line"].dump() + ":" +
                       finding["column"].dump());
  }
  // Compares number and order as well as content, so one extra finding fails the row. Order also
  // matters at the same position: for a misspelt Action, unknown-attribute@3:5 has to come before
  // unknown-action@3:5.
  EXPECT_EQ(findings, c.findings);
  EXPECT_EQ(document["load"], c.load);
  std::vector<std::string> filed;
  // A fixed order of the two names makes the list comparable with the one in the row, whatever
  // order the program writes the maps in.
  for (const char* map : {"S3DType", "ComponentClass"}) {
    for (const auto& rule : document["rules"][map]) {
      // The key is joined without trimming or quoting, so blanks that belong to it stay visible:
      // the row with blanks around Valve expects "S3DType: Valve ".
      filed.push_back(std::string(map) + ":" + rule["key"].get<std::string>());
    }
  }
  EXPECT_EQ(filed, c.filed);
  // The second condition protects the [0] below. When findings were expected but none came, the
  // comparison above has already recorded the failure and the test goes on, and indexing an empty
  // const array would be undefined.
  if (c.phrase != nullptr && !document["findings"].empty()) {
    const std::string message = document["findings"][0]["message"];
    // A substring search, so the wording around the phrase can change without touching the table.
    // The full message is printed on failure, since npos alone would not show what was said.
    EXPECT_NE(message.find(c.phrase), std::string::npos) << message;
  }
  // The same findings in the compiler's form, and --strict fails on any of them.
  if (!c.findings.empty()) {
    // Splits at the first "@", which works as long as no finding code contains one:
    // "unknown-element@2:3" gives the code "unknown-element" and the position "2:3".
    const std::string first = c.findings.front();
    const std::string code = first.substr(0, first.find('@'));
    const std::string at = first.substr(first.find('@') + 1);
    // Looks for the path, then for example ":2:3: ", which is the prefix that editors and build
    // tools recognise as a place to jump to. Only the first finding is looked up in this form.
    EXPECT_NE(RunOn(path, "--quiet").output.find(path + ":" + at + ": "), std::string::npos);
    // The newline in the pattern pins the bracketed code to the end of an output line. This search
    // is separate from the one for the position, so it does not prove that both stand on the same
    // line.
    EXPECT_NE(RunOn(path, "--quiet").output.find("[" + code + "]\n"), std::string::npos);
    // Holds also for rows whose rules all load, such as an ignored exclusion with a load of 1.
    // Only a status other than zero is required, not a particular value.
    EXPECT_NE(RunOn(path, "--strict").status, 0);
  } else {
    // Guards against false alarms: a wrapper element inside the Selection and metadata attributes
    // such as id or version must not be reported.
    EXPECT_EQ(RunOn(path, "--strict").status, 0);
  }
}

// The length is tied to the phrase "200 bytes" in the table, so the two change together. The same
// value has two outcomes there: as the Selection's S3DType attribute it leaves the rule without a
// selector and the load is 0, while as the Value of an ItemAttribute it is read as empty and the
// rule is filed under the empty key.
const std::string kLong(200, 'x');

INSTANTIATE_TEST_SUITE_P(
    XmplantRules, RulesFindings,
    ::testing::Values(
        RulesFindingCase{"clean rule",
                         OneRule("merge", "<Selection S3DType=\"Pipe\"/>"),
                         {},
                         1,
                         {"S3DType:Pipe"},
                         nullptr},
        RulesFindingCase{"misspelt Merge",
                         "<MergeSet>\n  <Merg>\n    <Operation Action=\"merge\"/>\n    "
                         "<Selection S3DType=\"Pipe\"/>\n  </Merg>\n</MergeSet>\n",
                         {"unknown-element@2:3"},
                         0,
                         {},
                         "did you mean <Merge>?"},
        RulesFindingCase{"misspelt MergeSet root",
                         "<MergeSets>\n  <Merge>\n    <Operation Action=\"merge\"/>\n    "
                         "<Selection S3DType=\"Pipe\"/>\n  </Merge>\n</MergeSets>\n",
                         {"no-merge-set@1:1", "merge-outside-set@2:3"},
                         0,
                         {},
                         "did you mean <MergeSet>?"},
        RulesFindingCase{"misspelt Selection",
                         OneRule("merge", "<Selections S3DType=\"Pipe\"/>"),
                         {"selection-count@2:3", "unknown-element@4:5"},
                         0,
                         {},
                         "has none"},
        RulesFindingCase{"misspelt ItemAttribute",
                         OneRule("merge",
                                 "<Selection>\n      <ItemAtribute Name=\"S3DType\" "
                                 "Value=\"Pipe\"/>\n    </Selection>"),
                         {"no-selector@4:5", "unknown-element@5:7"},
                         0,
                         {},
                         nullptr},
        RulesFindingCase{"misspelt Exclusion",
                         OneRule("merge", "<Selection S3DType=\"Pipe\"/>",
                                 "    <Exclude S3DType=\"Gasket\"/>\n"),
                         {"unknown-element@5:5"},
                         1,
                         {"S3DType:Pipe"},
                         "did you mean <Exclusion>?"},
        RulesFindingCase{"misspelt Action attribute",
                         "<MergeSet>\n  <Merge>\n    <Operation Acton=\"merge\"/>\n    "
                         "<Selection S3DType=\"Pipe\"/>\n  </Merge>\n</MergeSet>\n",
                         {"unknown-attribute@3:5", "unknown-action@3:5"},
                         0,
                         {},
                         "did you mean Action?"},
        RulesFindingCase{"misspelt S3DType attribute",
                         OneRule("merge", "<Selection S3Dtype=\"Pipe\"/>"),
                         {"unknown-attribute@4:5", "no-selector@4:5"},
                         0,
                         {},
                         "did you mean S3DType?"},
        RulesFindingCase{"misspelt ComponentClass attribute",
                         OneRule("merge", "<Selection ComponentClas=\"Pipe\"/>"),
                         {"unknown-attribute@4:5", "no-selector@4:5"},
                         0,
                         {},
                         "did you mean ComponentClass?"},
        RulesFindingCase{"Action in capitals",
                         OneRule("MERGE", "<Selection S3DType=\"Pipe\"/>"),
                         {"unknown-action@3:5"},
                         0,
                         {},
                         "did you mean \"merge\"?"},
        RulesFindingCase{"Action with a blank",
                         OneRule("Discard ", "<Selection S3DType=\"Pipe\"/>"),
                         {"unknown-action@3:5"},
                         0,
                         {},
                         "blanks around the word"},
        RulesFindingCase{"second Operation",
                         OneRule("merge",
                                 "<Operation Action=\"discard\"/>\n    <Selection "
                                 "S3DType=\"Pipe\"/>"),
                         {"operation-count@2:3"},
                         0,
                         {},
                         "this one has 2"},
        RulesFindingCase{"second Selection",
                         OneRule("merge",
                                 "<Selection S3DType=\"Pipe\"/>\n    <Selection "
                                 "S3DType=\"Elbow\"/>"),
                         {"selection-count@2:3"},
                         0,
                         {},
                         "this one has 2"},
        RulesFindingCase{"selection without selector",
                         OneRule("merge", "<Selection S3DType=\"\"/>"),
                         {"no-selector@4:5"},
                         0,
                         {},
                         "gives no selector"},
        RulesFindingCase{"exclusion on a collapse rule",
                         OneRule("collapse", "<Selection S3DType=\"Pipe\"/>",
                                 "    <Exclusion S3DType=\"Gasket\"/>\n"),
                         {"exclusion-ignored@5:5"},
                         1,
                         {"S3DType:Pipe"},
                         "not read"},
        RulesFindingCase{
            "exclusion that gives no group",
            OneRule("merge", "<Selection S3DType=\"Pipe\"/>", "    <Exclusion S3DType=\"\"/>\n"),
            {"empty-exclusion@5:5"},
            1,
            {"S3DType:Pipe"},
            "no exclusion group"},
        RulesFindingCase{"Merge outside any MergeSet",
                         "<Rules>\n  <Merge>\n    <Operation Action=\"merge\"/>\n    <Selection "
                         "S3DType=\"Pipe\"/>\n  </Merge>\n  <MergeSet/>\n</Rules>\n",
                         {"merge-outside-set@2:3"},
                         0,
                         {},
                         "not inside a MergeSet"},
        RulesFindingCase{"nested MergeSets read a Merge twice",
                         "<MergeSet>\n  <MergeSet>\n    <Merge>\n      <Operation "
                         "Action=\"merge\"/>\n      <Selection S3DType=\"Pipe\"/>\n    </Merge>\n  "
                         "</MergeSet>\n</MergeSet>\n",
                         {"nested-merge-set@2:3", "duplicate-key@3:5"},
                         2,
                         {"S3DType:Pipe"},
                         "counted twice"},
        RulesFindingCase{"duplicate key names the first rule",
                         "<MergeSet>\n  <Merge>\n    <Operation Action=\"merge\"/>\n    <Selection "
                         "S3DType=\"Pipe\"/>\n  </Merge>\n  <Merge>\n    <Operation "
                         "Action=\"discard\"/>\n    <Selection S3DType=\"Pipe\"/>\n  "
                         "</Merge>\n</MergeSet>\n",
                         {"duplicate-key@6:3"},
                         2,
                         {"S3DType:Pipe"},
                         "S3DType \"Pipe\" is filed already by the rule at line 2"},
        RulesFindingCase{"first selector names neither map",
                         OneRule("discard",
                                 "<Selection ComponentClass=\"Tee\">\n      <GenericAttribute "
                                 "Name=\"Status\" Value=\"Demolished\"/>\n    </Selection>"),
                         {"filed-nowhere@2:3"},
                         1,
                         {},
                         "\"Status\""},
        RulesFindingCase{"long S3DType attribute",
                         OneRule("merge", "<Selection S3DType=\"" + kLong + "\"/>"),
                         {"value-too-long@4:5", "no-selector@4:5"},
                         0,
                         {},
                         "200 bytes"},
        RulesFindingCase{
            "long value files under the empty key",
            OneRule("merge", "<Selection>\n      <ItemAttribute Name=\"S3DType\" Value=\"" + kLong +
                                 "\"/>\n    </Selection>"),
            {"value-too-long@5:7"},
            1,
            {"S3DType:"},
            "read as empty"},
        RulesFindingCase{"wrapper inside the Selection is read",
                         OneRule("merge",
                                 "<Selection>\n      <Conditions>\n        <ItemAttribute "
                                 "Name=\"S3DType\" Value=\"Pipe\"/>\n      </Conditions>\n    "
                                 "</Selection>"),
                         {},
                         1,
                         {"S3DType:Pipe"},
                         nullptr},
        RulesFindingCase{"metadata attributes",
                         "<MergeSet version=\"2\">\n  <Merge id=\"r1\" description=\"pipes\">\n"
                         "    <Operation Action=\"merge\"/>\n    <Selection S3DType=\"Pipe\"/>\n"
                         "  </Merge>\n</MergeSet>\n",
                         {},
                         1,
                         {"S3DType:Pipe"},
                         nullptr},
        RulesFindingCase{"ItemAttribute directly under the Merge",
                         OneRule("merge", "<Selection S3DType=\"Pipe\"/>",
                                 "    <ItemAttribute Name=\"Line\" Value=\"L-1\"/>\n"),
                         {"attribute-outside-selection@5:5"},
                         1,
                         {"S3DType:Pipe"},
                         "selects more items"},
        RulesFindingCase{"empty key",
                         OneRule("merge",
                                 "<Selection>\n      <ItemAttribute Name=\"S3DType\" "
                                 "Value=\"\"/>\n    </Selection>"),
                         {"empty-key@5:7"},
                         1,
                         {"S3DType:"},
                         "under the empty key"},
        RulesFindingCase{"key without Value",
                         OneRule("merge",
                                 "<Selection>\n      <ItemAttribute "
                                 "Name=\"ComponentClass\"/>\n    </Selection>"),
                         {"empty-key@5:7"},
                         1,
                         {"ComponentClass:"},
                         "has no Value"},
        RulesFindingCase{"blanks around the key",
                         OneRule("merge", "<Selection S3DType=\" Valve \"/>"),
                         {"key-blanks@4:5"},
                         1,
                         {"S3DType: Valve "},
                         "not under \"Valve\""},
        RulesFindingCase{"GenericAttribute overrides the Selection's key",
                         OneRule("merge",
                                 "<Selection S3DType=\"Elbow\">\n      <GenericAttribute "
                                 "Name=\"ComponentClass\" Value=\"Tee\"/>\n    </Selection>"),
                         {"key-overridden@5:7"},
                         1,
                         {"ComponentClass:Tee"},
                         "not by the Selection's own S3DType=\"Elbow\""},
        RulesFindingCase{"Exclusion inside the Selection files the rule by its value",
                         "<MergeSet>\n  <Merge>\n    <Operation Action=\"merge\"/>\n    "
                         "<Selection S3DType=\"Pipe\">\n      <Exclusion>\n        "
                         "<ItemAttribute Name=\"S3DType\" Value=\"Gasket\"/>\n      "
                         "</Exclusion>\n    </Selection>\n  </Merge>\n  <Merge>\n    <Operation "
                         "Action=\"discard\"/>\n    <Selection S3DType=\"Gasket\"/>\n  "
                         "</Merge>\n</MergeSet>\n",
                         {"exclusion-in-selection@5:7", "duplicate-key@10:3"},
                         2,
                         {"S3DType:Gasket"},
                         "gives the rule its key"},
        RulesFindingCase{"not well-formed",
                         "<MergeSet>\n  <Merge>\n    <Operation Action=\"merge\"/>\n    "
                         "<Selection S3DType=\"Pipe\">\n  </Merge>\n</MergeSet>\n",
                         {"parse-error@5:5"},
                         -1,
                         {},
                         "expected end of tag 'Selection'"},
        RulesFindingCase{"Latin-1 byte on line 5",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MergeSet>\n  <Merge>\n    "
                         "<Operation Action=\"merge\"/>\n    <Selection S3DType=\"Pip\xE9\"/>\n  "
                         "</Merge>\n</MergeSet>\n",
                         {"parse-error@5:28"},
                         -1,
                         {},
                         "UTF-8"},
        RulesFindingCase{"UTF-16 byte order mark under a UTF-8 declaration",
                         Utf16LE("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + kPipeRule),
                         {"bom-overrides-declaration@1:1"},
                         1,
                         {"S3DType:Pipe"},
                         "the byte order mark says UTF-16LE, the declaration UTF-8"},
        RulesFindingCase{"UTF-8 byte order mark under an ISO-8859-1 declaration",
                         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" +
                             OneRule("merge",
                                     "<Selection S3DType=\"Stra\xC3\x9F"
                                     "e\"/>"),
                         {"bom-overrides-declaration@1:1"},
                         1,
                         {"S3DType:Stra\xC3\x9F"
                          "e"},
                         "the byte order mark says UTF-8, the declaration ISO-8859-1: the file is "
                         "read as the mark says; declare encoding=\"UTF-8\""},
        // Odd bytes that the parser reads with every rule intact: a warning, and the rules.
        RulesFindingCase{"UTF-8 declared UTF-16",
                         "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + kPipeRule,
                         {"encoding-declared-utf16@1:1"},
                         1,
                         {"S3DType:Pipe"},
                         "declare encoding=\"UTF-8\""},
        RulesFindingCase{"UTF-16 declared past the first kilobyte",
                         "<?xml version=\"1.0\"" + std::string(1500, ' ') +
                             "encoding=\"UTF-16\"?>\n" + kPipeRule,
                         {"encoding-declared-utf16@1:1"},
                         1,
                         {"S3DType:Pipe"},
                         "is read as UTF-8"},
        RulesFindingCase{"UTF-8 byte order mark, UCS-2 declared",
                         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UCS-2\"?>\n" + kPipeRule,
                         {"encoding-declared-utf16@1:1"},
                         1,
                         {"S3DType:Pipe"},
                         "is read as UTF-8"},
        RulesFindingCase{"NUL padding after the root element",
                         kPipeRule + std::string(512, '\0'),
                         {"nul-padding@7:1"},
                         1,
                         {"S3DType:Pipe"},
                         "remove them"},
        RulesFindingCase{"UTF-16 ending in U+0000",
                         Utf16LE(kPipeRule) + std::string(2, '\0'),
                         {"nul-padding@7:1"},
                         1,
                         {"S3DType:Pipe"},
                         "where reading stops"},
        RulesFindingCase{"UTF-16 with a stray last byte",
                         Utf16LE(kPipeRule) + "\n",
                         {"stray-utf16-byte@7:1"},
                         1,
                         {"S3DType:Pipe"},
                         "is not read"},
        // The same bytes where they would change what is read: refused.
        RulesFindingCase{"NUL bytes inside the root element",
                         kPipeRule.substr(0, 30) + std::string(8, '\0'),
                         {"parse-error@3:10"},
                         -1,
                         {},
                         "a NUL byte"},
        RulesFindingCase{"UTF-32 file",
                         std::string("\xFF\xFE\0\0<\0\0\0M\0\0\0/\0\0\0>\0\0\0", 20),
                         {"parse-error@1:1"},
                         -1,
                         {},
                         "save the file as UTF-8"}),
    kolv_test::CaseNameOfRow());

}  // namespace
