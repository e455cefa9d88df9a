// End to end: xmplant-rules --fix makes the one edit each fixable finding carries and nothing
// else, the fixed file loads without that finding, and --diff gives the same edits as a patch;
// --json and SARIF carry the same edits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "CaseName.h"
#include "ProgramRun.h"
#include "TestEnvironment.h"
#include "XmplantRulesTest.h"

namespace {

using kolv_test::OneRule;
using kolv_test::ProgramRun;
using kolv_test::Quote;

// Binary mode keeps CR LF and a byte order mark as they stand, so comparing two results compares
// bytes. A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// LF line ends as CR LF.
std::string Crlf(const std::string& text) {
  // Expects text with LF alone: "a\nb" grows from 3 bytes to 4, while text that already has CR LF
  // would end up with two CRs on each line.
  std::string crlf;
  for (const char c : text) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  return crlf;
}

// One row: a file, the finding it must have at first, and its bytes afterwards. The code must be
// gone altogether after the fix, so the text may not hold a second finding of that code that
// stays.
struct FixableCase {
  const char* name;
  std::string text;
  const char* code;   // the finding fixed
  std::string fixed;  // the file after --fix
};
// GoogleTest finds this by argument-dependent lookup and prints a failing row by its name instead
// of by its bytes.
void PrintTo(const FixableCase& c, std::ostream* os) {
  *os << c.name;
}

// Has no blank in its key, so cases whose finding lies elsewhere build on it; CrlfKept also
// expects it as the result of fixing "Pipe ".
const std::string kPipe = "<Selection S3DType=\"Pipe\"/>";

class FixableFindings : public kolv_test::XmplantRulesTest,
                        public ::testing::WithParamInterface<FixableCase> {
 protected:
  kolv_test::TemporaryDirectory directory_{"xmplant-rules-fix"};
  // Must stay below directory_: members are initialised in declaration order and this one reads
  // the directory's path.
  const std::string path_ = (directory_.path() / "rules.xml").string();

  // Runs the checker on the file as it is now, so a call before --fix and one after it can differ.
  // Codes keep the order of the findings, and a repeated code is listed again.
  std::vector<std::string> Codes() const {
    std::vector<std::string> codes;
    // Held in a variable because the loop walks a reference into it; looping over a member of the
    // temporary itself would leave that reference dangling.
    const nlohmann::json document = Json(RunOn(path_, "--json"));
    for (const auto& finding : document["findings"]) {
      codes.push_back(finding["code"].get<std::string>());
    }
    return codes;
  }
};

TEST_P(FixableFindings, AreFixedInPlaceAndGone) {
  const FixableCase& c = GetParam();
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the checker opens it.
  std::ofstream(path_, std::ios::binary) << c.text;
  // A mode that a newly created file would not get under the usual umask (0666 less 022 is 0644),
  // so a fix that replaced the file without carrying the mode over would show.
  ASSERT_EQ(::chmod(path_.c_str(), 0604), 0);
  const std::vector<std::string> before = Codes();
  // Without the finding at the start, its absence after the fix would prove nothing.
  ASSERT_NE(std::find(before.begin(), before.end(), c.code), before.end());
  // Taken before --fix runs, since afterwards there is no edit left to print.
  const std::string diff = RunOn(path_, "--diff").output;

  const ProgramRun run = RunOn(path_, "--fix");
  EXPECT_EQ(run.status, 0) << run.output;
  // Searching backwards from position 0 can match only at position 0, so this asks whether the
  // output starts with the path and a colon.
  EXPECT_EQ(run.output.rfind(path_ + ":", 0), 0u) << run.output;
  // The three bytes are the UTF-8 form of the arrow U+2192, here with a blank on either side.
  EXPECT_NE(run.output.find(" \xE2\x86\x92 "), std::string::npos) << run.output;
  EXPECT_EQ(ReadAll(path_), c.fixed);
  const std::vector<std::string> after = Codes();
  EXPECT_EQ(std::find(after.begin(), after.end(), c.code), after.end()) << run.output;
#ifndef _WIN32  // Windows keeps no permission bits to carry over
  struct stat status {};
  ASSERT_EQ(::stat(path_.c_str(), &status), 0);
  // st_mode also holds the file type; the mask leaves the permission bits, so 0100604 for a
  // regular file becomes 0604.
  EXPECT_EQ(status.st_mode & 07777, 0604u);
#endif
  EXPECT_EQ(RunOn(path_, "--fix").output, "");  // nothing left to fix

  // The diff printed before, applied by patch to the file as it was, gives the same bytes.
  if (std::system("command -v patch >/dev/null") == 0) {
    // The file written here is the original text, as path_ is fixed by now. The patch keeps the
    // diff from its first hunk on: the search finds the newline before "@@" and one is added to
    // step over it. With no hunk, npos plus one wraps to 0 and the whole diff is kept.
    kolv_test::TemporaryDirectory copy{"xmplant-rules-diff"};
    std::ofstream(copy.path() / "rules.xml", std::ios::binary) << c.text;
    // The diff names the file by the path given: it is applied here to a copy in a folder of
    // its own, so the hunks go under a header naming the copy.
    std::ofstream(copy.path() / "fix.patch", std::ios::binary)
        << "--- a/rules.xml\n+++ b/rules.xml\n"
        << diff.substr(diff.find("\n@@") + 1);
    // With -p1 patch drops the leading a/ or b/ of the header's names, leaving rules.xml, which is
    // found because the shell has changed to the copy's folder.
    const ProgramRun patched = kolv_test::RunProgram(
        "sh", "-c " + Quote("cd '" + copy.path().string() + "' && patch -s -p1 < fix.patch"));
    EXPECT_EQ(patched.status, 0) << patched.output << diff;
    EXPECT_EQ(ReadAll((copy.path() / "rules.xml").string()), c.fixed) << diff;
  }
}

// The rows with CR LF or a byte order mark test where an edit lands. In the last row the comment
// line and mark take 18 bytes but only 13 characters without the mark, so an offset counted in
// characters would fall 5 bytes short. A misspelt element or root needs both its tags changed for
// one finding, and the single-quoted selection must keep its quotes.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FixableFindings,
    ::testing::Values(
        FixableCase{"KeyBlanksInAnItemAttribute",
                    OneRule("merge",
                            "<Selection><ItemAttribute Name=\"ComponentClass\" "
                            "Value=\" Valve\t\"/></Selection>"),
                    "key-blanks",
                    OneRule("merge",
                            "<Selection><ItemAttribute Name=\"ComponentClass\" "
                            "Value=\"Valve\"/></Selection>")},
        FixableCase{"KeyBlanksInTheSelection", OneRule("merge", "<Selection S3DType='Pipe  '/>"),
                    "key-blanks", OneRule("merge", "<Selection S3DType='Pipe'/>")},
        FixableCase{"MisspeltAttribute",
                    OneRule("merge",
                            "<Selection>\n      <ItemAttribute Name=\"S3DType\" Valeu=\"Pipe\"/>\n "
                            "   </Selection>"),
                    "unknown-attribute",
                    OneRule("merge",
                            "<Selection>\n      <ItemAttribute Name=\"S3DType\" Value=\"Pipe\"/>\n "
                            "   </Selection>")},
        FixableCase{"MisspeltElementInBothTags",
                    OneRule("merge", kPipe,
                            "    <Exclusoin>\n      <ItemAttribute Name=\"A\" Value=\"B\"/>\n    "
                            "</Exclusoin>\n"),
                    "unknown-element",
                    OneRule("merge", kPipe,
                            "    <Exclusion>\n      <ItemAttribute Name=\"A\" Value=\"B\"/>\n    "
                            "</Exclusion>\n")},
        FixableCase{"RootInOtherCase",
                    "<mergeSet>\n  <Merge>\n    <Operation Action=\"merge\"/>\n    " + kPipe +
                        "\n  </Merge>\n</mergeSet>\n",
                    "no-merge-set", OneRule("merge", kPipe)},
        FixableCase{"ActionInOtherCase", OneRule("MERGE", kPipe), "unknown-action",
                    OneRule("merge", kPipe)},
        FixableCase{"ActionWithBlanks", OneRule("discard ", kPipe), "unknown-action",
                    OneRule("discard", kPipe)},
        FixableCase{
            "CrlfKept",
            Crlf("<?xml version=\"1.0\"?>\n" + OneRule("merge", "<Selection S3DType=\"Pipe \"/>")),
            "key-blanks", Crlf("<?xml version=\"1.0\"?>\n" + OneRule("merge", kPipe))},
        FixableCase{"Utf8WithAByteOrderMark",
                    "\xEF\xBB\xBF<!-- \xC3\xA9t\xC3\xA9 -->\n" +
                        OneRule("merge", "<Selection S3DType=\"\xC3\xA9 \"/>"),
                    "key-blanks",
                    "\xEF\xBB\xBF<!-- \xC3\xA9t\xC3\xA9 -->\n" +
                        OneRule("merge", "<Selection S3DType=\"\xC3\xA9\"/>")}),
    kolv_test::CaseNameOfRow());

// What is no single edit of the bytes read is left as it is, with its finding.
struct UnfixableCase {
  // There is no expected text in a row, because the file must come out byte for byte as it went
  // in.
  const char* name;
  std::string text;
  const char* code;
};
void PrintTo(const UnfixableCase& c, std::ostream* os) {
  *os << c.name;
}

class UnfixableFindings : public kolv_test::XmplantRulesTest,
                          public ::testing::WithParamInterface<UnfixableCase> {
 protected:
  kolv_test::TemporaryDirectory directory_{"xmplant-rules-unfixable"};
};

TEST_P(UnfixableFindings, LeaveTheFileAsItIs) {
  const UnfixableCase& c = GetParam();
  const std::string path = (directory_.path() / "rules.xml").string();
  std::ofstream(path, std::ios::binary) << c.text;
  const nlohmann::json document = Json(RunOn(path, "--json"));
  // The finding must be reported first, or an untouched file would only show that nothing was
  // wrong with it.
  bool found = false;
  for (const auto& finding : document["findings"]) {
    found = found || finding["code"] == c.code;
  }
  EXPECT_TRUE(found);
  const ProgramRun run = RunOn(path, "--fix");
  // Findings that remain do not make --fix fail: it exits with 0 and prints nothing.
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(ReadAll(path), c.text);
  EXPECT_EQ(RunOn(path, "--diff").output, "");
}

// In the first row the blank exists only in the parsed value; the file holds the five bytes
// "&#32;". In the second, renaming Valeu to Value would give the element two attributes of one
// name, which XML forbids. In the third, no known action is close to "fold".
INSTANTIATE_TEST_SUITE_P(
    Kinds, UnfixableFindings,
    ::testing::Values(
        UnfixableCase{"KeyBlankFromAReference",
                      OneRule("merge", "<Selection S3DType=\"Pipe&#32;\"/>"), "key-blanks"},
        UnfixableCase{"NearNameWrittenAlready",
                      OneRule("merge",
                              "<Selection><ItemAttribute Name=\"S3DType\" Value=\"Pipe\" "
                              "Valeu=\"x\"/></Selection>"),
                      "unknown-attribute"},
        UnfixableCase{"ActionNearNothing", OneRule("fold", kPipe), "unknown-action"}),
    kolv_test::CaseNameOfRow());

class FixOutputs : public kolv_test::XmplantRulesTest {
 protected:
  kolv_test::TemporaryDirectory directory_{"xmplant-rules-fix-outputs"};
  const std::string path_ = (directory_.path() / "rules.xml").string();
};

// SARIF's replacements, made by hand on the bytes, give what --fix gives.
TEST_F(FixOutputs, SarifReplacementsAreTheFix) {
  // Two findings, an action in capitals and a blank in a key, so the second edit comes after one
  // already made.
  const std::string text = OneRule("MERGE", "<Selection S3DType=\"Pipe \"/>");
  std::ofstream(path_, std::ios::binary) << text;
  // Read before --fix rewrites the file, as the offsets refer to the bytes of the original text.
  const nlohmann::json log = Json(RunOn(path_, "--format=sarif"));
  std::string edited = text;
  // How much longer the edited text is so far than the original. Adding it to each offset is right
  // only when edits come in ascending order: MERGE to merge leaves it at 0, and dropping the blank
  // after Pipe makes it -1.
  long shift = 0;
  for (const auto& result : log["runs"][0]["results"]) {
    // Both findings must carry a fix; one without would leave the hand-edited text incomplete.
    ASSERT_TRUE(result.contains("fixes")) << result.dump();
    const auto& change = result["fixes"][0]["artifactChanges"][0];
    EXPECT_EQ(change["artifactLocation"]["uri"],
              log["runs"][0]["results"][0]["locations"][0]["physicalLocation"]["artifactLocation"]
                 ["uri"]);
    for (const auto& replacement : change["replacements"]) {
      const long offset = replacement["deletedRegion"]["byteOffset"].get<long>() + shift;
      const long length = replacement["deletedRegion"]["byteLength"];
      const std::string inserted = replacement["insertedContent"]["text"];
      edited.replace(static_cast<std::size_t>(offset), static_cast<std::size_t>(length), inserted);
      shift += static_cast<long>(inserted.size()) - length;
    }
  }
  EXPECT_EQ(RunOn(path_, "--fix").status, 0);
  EXPECT_EQ(edited, ReadAll(path_));
}

// Each edit in --json: where it begins, by line and column too, and what it puts there.
TEST_F(FixOutputs, JsonEditsAreTheFix) {
  std::ofstream(path_, std::ios::binary)
      << Crlf(OneRule("merge", kPipe, "    <Exclusoin\n    ></Exclusoin>\n"));
  const nlohmann::json document = Json(RunOn(path_, "--json"));
  // Points into document, which therefore has to outlive it; null means no fix has been seen yet.
  const nlohmann::json* fix = nullptr;
  for (const auto& finding : document["findings"]) {
    if (finding.contains("fix")) {
      EXPECT_EQ(fix, nullptr) << "only one finding is fixable";
      fix = &finding["fix"];
      EXPECT_EQ(finding["code"], "unknown-element");
    }
  }
  ASSERT_NE(fix, nullptr) << document.dump(2);
  // Offsets count from 0 and include each CR, lines and columns count from 1. The four lines above
  // take 12, 11, 33 and 33 bytes, 89 in all; four blanks and "<" put the first name at 94, column
  // 6. It ends at 103, CR LF leads to 105, and four blanks and "></" put the second at 112, column
  // 8.
  const nlohmann::json expected = {
      {{"line", 5}, {"column", 6}, {"offset", 94}, {"length", 9}, {"text", "Exclusion"}},
      {{"line", 6}, {"column", 8}, {"offset", 112}, {"length", 9}, {"text", "Exclusion"}}};
  EXPECT_EQ(*fix, expected);
}

// With --model, the values the model suggests are fixed too: only their lines change, the
// rules then act on the model, and the diff is the same edits.
TEST_F(FixOutputs, ModelSuggestionsAreFixedWithTheModel) {
  const std::string model = (directory_.path() / "PlantModel.xml").string();
  std::filesystem::copy_file(kolv_test::kExamples + "/trial/PlantModel.xml", model);
  const std::string text = ReadAll(kolv_test::kExamples + "/trial/Advanced_Merge.xml");
  // The rules are written to the temporary directory because --fix changes its file in place, and
  // the example must stay as it is.
  std::ofstream(path_, std::ios::binary) << text;
  const std::string options = "--model " + Quote(model);
  const std::string diff = RunOn(path_, "--diff " + options).output;

  const ProgramRun run = RunOn(path_, "--fix " + options);
  EXPECT_EQ(run.status, 0) << run.output;
  std::string expected = text;
  // The quotes belong to the search, so "GateValv" cannot match the start of "GateValve". Only the
  // first occurrence of each is replaced, so any further change by --fix fails the comparison.
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"\"InstrumentLabels\"", "\"InstrumentLabel\""},
        {"\"GateValv\"", "\"GateValve\""}}) {
    ASSERT_NE(expected.find(from), std::string::npos);
    expected.replace(expected.find(from), from.size(), to);
  }
  EXPECT_EQ(ReadAll(path_), expected);
  const nlohmann::json document = Json(RunOn(path_, "--json " + options));
  for (const auto& finding : document["findings"]) {
    EXPECT_NE(finding["code"], "matches-no-item") << finding.dump();
  }
  EXPECT_EQ(diff.find("--- a/" + path_ + "\n+++ b/" + path_ + "\n"), 0u) << diff;
  // Two lines out, two in, after the two header lines.
  std::istringstream lines(diff.substr(diff.find("\n@@") + 1));
  std::vector<std::string> changed;
  // Reading starts at the first hunk because the "---" and "+++" header lines would otherwise
  // count as changed lines. An empty line is harmless, as line[0] is then the terminating null.
  for (std::string line; std::getline(lines, line);) {
    if (line[0] == '-' || line[0] == '+') {
      changed.push_back(line);
    }
  }
  EXPECT_EQ(changed,
            (std::vector<std::string>{"-    <Selection ComponentClass=\"InstrumentLabels\"/>",
                                      "+    <Selection ComponentClass=\"InstrumentLabel\"/>",
                                      "-    <Selection ComponentClass=\"GateValv\"/>",
                                      "+    <Selection ComponentClass=\"GateValve\"/>"}))
      << diff;
}

// Each option is given with no file after it, which must end in status 2 and a message instead of
// a run that does nothing.
TEST_F(FixOutputs, NeedRulesFiles) {
  for (const char* options : {"--fix", "--diff"}) {
    const ProgramRun run = Run(options);
    EXPECT_EQ(run.status, 2) << options;
    EXPECT_NE(run.output.find("takes rules files"), std::string::npos) << run.output;
  }
}

TEST_F(FixOutputs, RefuseAFileThatIsNotUtf8) {
  // The action in capitals is one that --fix corrects in a UTF-8 file, so here only the encoding
  // can be the reason to refuse. The byte E9 followed by a blank is not valid UTF-8, though it is
  // a letter in the declared encoding.
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- \xE9 -->\n" + OneRule("MERGE", kPipe);
  std::ofstream(path_, std::ios::binary) << text;
  const ProgramRun run = RunOn(path_, "--fix");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("only UTF-8"), std::string::npos) << run.output;
  // Refusing must also leave the file whole, with no edit made before the encoding was rejected.
  EXPECT_EQ(ReadAll(path_), text);
}

}  // namespace
