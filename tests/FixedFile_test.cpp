// The fixes of a file's findings applied to the bytes read: every other byte kept, what cannot
// be applied as a whole refused, the write refused once the file changed, its mode kept, and
// the diff one that patch applies to the same bytes.
#include "FixedFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CaseName.h"
#include "ProgramRun.h"
#include "TestEnvironment.h"

namespace {

using Edit = KOLVAdvMergeFinding::Edit;

// Wraps the edits of one fix in a finding. Severity and code are the same throughout, as these
// tests look only at the edits. An edit is given as byte offset, byte length and new text; its
// line and column are left for Locate.
KOLVAdvMergeFinding Fixing(std::vector<Edit> edits) {
  KOLVAdvMergeFinding finding;
  finding.severity = KOLVAdvMergeFinding::Severity::kWarning;
  finding.code = "unknown-attribute";
  finding.fix = std::move(edits);
  return finding;
}

// Binary mode keeps "\r\n" as it stands on every platform, so that comparisons are byte for byte.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An empty fixed text marks a refusal, so a row cannot expect a fix that empties the file.
struct FixCase {
  const char* name;
  std::string read;
  std::vector<std::vector<Edit>> fixes;  // one a finding
  std::string fixed;                     // empty: refused
  const char* problem;                   // in Problem() when refused
};
void PrintTo(const FixCase& c, std::ostream* os) {
  *os << c.name;
}

class Fixes : public ::testing::TestWithParam<FixCase> {};

TEST_P(Fixes, ChangeTheEditedBytesAlone) {
  const FixCase& c = GetParam();
  FixedFile::Findings findings;
  for (const std::vector<Edit>& fix : c.fixes) {
    findings.push_back(Fixing(fix));
  }
  FixedFile::Locate(c.read, findings);
  const FixedFile file("rules.xml", c.read, findings);
  // A refusal is total: besides the problem, the file reports no change and its diff is empty, so
  // no part of the fixes gets through.
  if (c.fixed.empty()) {
    EXPECT_NE(file.Problem().find(c.problem), std::string::npos) << file.Problem();
    EXPECT_FALSE(file.Changes());
    EXPECT_EQ(file.Diff(), "");
    return;
  }
  EXPECT_EQ(file.Problem(), "");
  EXPECT_EQ(file.Fixed(), c.fixed);
}

// Offsets count bytes of the text as read, before any edit. In "a b c" the edit at 4 still meets
// "c" though "a" is replaced as well. The same edit given twice is applied once, while {0, 3} and
// {2, 2} share byte 2 and are refused. In Utf8Kept the x is at byte 6, after three bytes of byte
// order mark, two of the accented letter and a blank.
INSTANTIATE_TEST_SUITE_P(
    Edits, Fixes,
    ::testing::Values(
        FixCase{"TwoEditsOfOneFix",
                "<Ab>x</Ab>\r\n",
                {{{1, 2, "Cd"}, {7, 2, "Cd"}}},
                "<Cd>x</Cd>\r\n",
                ""},
        FixCase{"FixesInAnyOrder", "a b c", {{{4, 1, "CC"}}, {{0, 1, "A"}}}, "A b CC", ""},
        FixCase{"SameFixTwice", "a b", {{{0, 1, "A"}}, {{0, 1, "A"}}}, "A b", ""},
        FixCase{"DeletionAtTheEnd", "ab  ", {{{2, 2, ""}}}, "ab", ""},
        FixCase{
            "Utf8Kept", "\xEF\xBB\xBF\xC3\xA9 x", {{{6, 1, "y"}}}, "\xEF\xBB\xBF\xC3\xA9 y", ""},
        FixCase{"Overlapping", "abcdef", {{{0, 3, "X"}}, {{2, 2, "Y"}}}, "", "overlap"},
        FixCase{"PastTheEnd", "abc", {{{2, 5, "X"}}}, "", "past the end"},
        FixCase{"Latin1", "<a v=\"\xE9\"/>", {{{1, 1, "b"}}}, "", "UTF-8"},
        FixCase{"Utf16", std::string("<\0a\0/\0>\0", 8), {{{2, 1, "b"}}}, "", "UTF-8"}),
    kolv_test::CaseNameOfRow());

TEST(FixedFile, LocatesEachEditByLineAndCharacterColumn) {
  FixedFile::Findings findings{Fixing({{0, 1, "x"}, {8, 1, "y"}})};
  FixedFile::Locate("a\r\n\xC3\xA9\xC3\xA9 bc", findings);  // "b" at byte 8: line 2, column 4
  EXPECT_EQ(findings[0].fix[0].line, 1u);
  EXPECT_EQ(findings[0].fix[0].column, 1u);
  EXPECT_EQ(findings[0].fix[1].line, 2u);
  EXPECT_EQ(findings[0].fix[1].column, 4u);
  const FixedFile file("r.xml", "a\r\n\xC3\xA9\xC3\xA9 bc", findings);
  EXPECT_EQ(file.Changed(), "r.xml:1:1: \"a\" \xE2\x86\x92 \"x\"\n");
}

class FixedFileOnDisk : public ::testing::Test {
 protected:
  // Declared before path_, whose initialiser reads it; members are initialised in the order of
  // declaration.
  kolv_test::TemporaryDirectory directory_{"fixed-file"};
  const std::string path_ = (directory_.path() / "rules.xml").string();
  const std::string read_ = "<a Valeu=\"1\"/>\n";

  // Built from read_ and not from the disk, so each test decides what the file holds when Write
  // compares it. The edit replaces the five bytes "Valeu" at offset 3.
  FixedFile Fixed() const { return FixedFile(path_, read_, {Fixing({{3, 5, "Value"}})}); }
};

TEST_F(FixedFileOnDisk, ReplacesTheFileKeepingItsMode) {
  std::ofstream(path_, std::ios::binary) << read_;
  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
  EXPECT_EQ(Fixed().Write(), "");
  EXPECT_EQ(ReadAll(path_), "<a Value=\"1\"/>\n");
#ifndef _WIN32  // Windows keeps no permission bits to carry over
  struct stat status {};
  ASSERT_EQ(::stat(path_.c_str(), &status), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions, to be compared with
  // the 0640 set above.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
#endif
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory_.path()),
                          std::filesystem::directory_iterator()),
            1);  // no temporary file left beside it
}

TEST_F(FixedFileOnDisk, RefusesAFileChangedSinceItWasRead) {
  // A changed digit of the same length, an added line end and an emptied file: a comparison of
  // sizes alone would miss the first. Each must be left just as it was found.
  for (const std::string now : {"<a Valeu=\"2\"/>\n", "<a Valeu=\"1\"/>\n\n", ""}) {
    std::ofstream(path_, std::ios::binary) << now;
    EXPECT_NE(Fixed().Write().find("changed since it was read"), std::string::npos);
    EXPECT_EQ(ReadAll(path_), now);
  }
  // A file that has gone is refused as well, and Write must not create it anew.
  std::filesystem::remove(path_);
  EXPECT_NE(Fixed().Write(), "");
  EXPECT_FALSE(std::filesystem::exists(path_));
}

// Hunks far apart and near each other, a change that removes a line end, a last line without
// one, CRLF lines: patch and git apply each give the bytes of Fixed().
TEST(FixedFileDiff, IsAppliedByPatchAndGitToTheSameBytes) {
  std::string read;
  // Odd lines end in "\n" and even ones in "\r\n", so the diff has to carry both kinds within one
  // file.
  for (int line = 1; line <= 30; ++line) {
    read += "line " + std::to_string(line) + (line % 2 == 0 ? "\r\n" : "\n");
  }
  read += "last";
  const auto at = [&](const std::string& text) { return read.find(text); };
  const FixedFile::Findings findings{
      Fixing({{at("line 2\r"), 6, "LINE 2"}}), Fixing({{at("line 5\n"), 6, "LINE 5"}}),
      Fixing({{at("line 20\r") + 7, 3, ""}}),  // line 20 joins line 21
      Fixing({{at("last"), 4, "LAST"}})};
  const FixedFile fixed("rules.xml", read, findings);
  ASSERT_EQ(fixed.Problem(), "");
  for (const std::string tool : {"patch -s -p1 <", "git apply"}) {
    // Only the first word of the command, "patch" or "git", is looked up.
    if (std::system(("command -v " + tool.substr(0, tool.find(' ')) + " >/dev/null").c_str()) !=
        0) {
      continue;  // not installed here
    }
    // A fresh directory for each tool, since the one before has already changed its copy of
    // rules.xml.
    kolv_test::TemporaryDirectory directory{"fixed-file-diff"};
    const std::string patch = (directory.path() / "fix.patch").string();
    std::ofstream(directory.path() / "rules.xml", std::ios::binary) << read;
    std::ofstream(patch, std::ios::binary) << fixed.Diff();
    const kolv_test::ProgramRun run =
        kolv_test::RunProgram("sh", "-c " + kolv_test::Quote("cd '" + directory.path().string() +
                                                             "' && " + tool + " " + patch));
    EXPECT_EQ(run.status, 0) << tool << ": " << run.output << fixed.Diff();
    EXPECT_EQ(ReadAll((directory.path() / "rules.xml").string()), fixed.Fixed()) << tool;
  }
}

}  // namespace
