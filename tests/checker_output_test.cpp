// What the checker prints, beyond which findings: hostile values from a rules file never reach
// the output raw (checked byte by byte: no control, bidi or separator character, one finding a
// line) while --json keeps them exact; the checkstyle and colour forms; and what --exclude,
// --severity, a file's suppression comments and its folder's config file let through.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CaseName.h"
#include "ProgramRun.h"
#include "TestEnvironment.h"

namespace {

using kolv_test::ProgramRun;
using kolv_test::Quote;

// The first character of `output` that a terminal would act on or that would reorder, hide or
// break a line: a C0 control but the line feed, DEL, a C1 control, a bidi control, U+2028,
// U+2029 or U+FEFF; with `sgr`, ESC is allowed where it starts a colour ("\x1B[...m").
std::string RawControl(const std::string& output, bool sgr = false) {
  static const std::regex kSgr("^\x1B\\[[0-9;]*m");
  for (std::size_t i = 0; i < output.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(output[i]);
    const std::string rest = output.substr(i, 3);
    if (sgr && c == 0x1B && std::regex_search(output.substr(i, 12), kSgr)) {
      continue;
    }
    const bool c0 = (c < 0x20 && c != '\n') || c == 0x7F;
    const bool c1 =
        c == 0xC2 && i + 1 < output.size() && static_cast<unsigned char>(output[i + 1]) <= 0x9F;
    const bool alm = rest.substr(0, 2) == "\xD8\x9C";
    const bool wide = rest == "\xE2\x80\x8E" || rest == "\xE2\x80\x8F" ||
                      (rest.substr(0, 2) == "\xE2\x80" && rest.size() == 3 &&
                       static_cast<unsigned char>(rest[2]) >= 0xA8 &&
                       static_cast<unsigned char>(rest[2]) <= 0xAE) ||
                      (rest.substr(0, 2) == "\xE2\x81" && rest.size() == 3 &&
                       static_cast<unsigned char>(rest[2]) >= 0xA6 &&
                       static_cast<unsigned char>(rest[2]) <= 0xA9) ||
                      rest == "\xEF\xBB\xBF";
    if (c0 || c1 || alm || wide) {
      return "byte " + std::to_string(i) + " of:\n" + output;
    }
  }
  return {};
}

class CheckerOutput : public ::testing::Test {
 protected:
  std::string Write(const std::string& text, const std::string& name = "rules.xml") {
    const std::string path = (directory_.path() / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static ProgramRun Run(const std::string& options, const std::string& path) {
    return kolv_test::RunProgram(XMPLANT_RULES, options + " -- " + Quote(path));
  }
  std::string Folder() const { return directory_.path().string(); }

 private:
  kolv_test::TemporaryDirectory directory_{"checker-output"};
};

// A hostile value, written as XML character references, in the key of two rules (so that the
// duplicate's finding quotes it and the listing shows it) and in an Action.
struct HostileCase {
  const char* name;
  const char* version;    // of the XML declaration: 1.1 allows C0 controls by reference
  std::string reference;  // "&#x1B;]0;title&#x7;"
  std::string raw;        // the same as UTF-8
};
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

std::string HostileRules(const HostileCase& c) {
  const std::string rule =
      "  <Merge>\n    <Operation Action=\"merge\"/>\n    <Selection S3DType=\"" + c.reference +
      "\"/>\n  </Merge>\n";
  return std::string("<?xml version=\"") + c.version + "\"?>\n<MergeSet>\n" + rule + rule +
         "  <Merge>\n    <Operation Action=\"" + c.reference +
         "\"/>\n    <Selection S3DType=\"Pipe\"/>\n  </Merge>\n</MergeSet>\n";
}

class HostileText : public CheckerOutput, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileText, NeverReachesTheOutputRaw) {
  const HostileCase& c = GetParam();
  const std::string path = Write(HostileRules(c));
  const ProgramRun json = Run("--json", path);
  const nlohmann::json document = nlohmann::json::parse(json.output);
  ASSERT_EQ(document["load"], 2) << json.output;
  EXPECT_EQ(document["rules"]["S3DType"][0]["key"], c.raw) << "JSON keeps the exact string";
  const std::size_t findings = document["findings"].size();
  ASSERT_EQ(findings, 2u) << json.output;  // the duplicate and the Action

  for (const char* options : {"", "--quiet", "--format=gcc", "--format=checkstyle"}) {
    SCOPED_TRACE(options);
    EXPECT_EQ(RawControl(Run(options, path).output), "");
  }
  const std::string coloured = Run("--quiet --color=always", path).output;
  EXPECT_EQ(RawControl(coloured, true), "");
  // One finding a line: each line of --quiet is a finding of its own.
  const std::string quiet = Run("--quiet", path).output;
  std::istringstream lines(quiet);
  std::size_t count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    EXPECT_EQ(line.rfind(path + ":", 0), 0u) << line;
    EXPECT_TRUE(std::regex_search(line, std::regex(": warning: .* \\[[a-z-]+\\]$"))) << line;
  }
  EXPECT_EQ(count, findings) << quiet;
}

INSTANTIATE_TEST_SUITE_P(
    Checker, HostileText,
    ::testing::Values(HostileCase{"title escape", "1.1", "&#x1B;]0;owned&#x7;", "\x1B]0;owned\x07"},
                      HostileCase{"screen clear", "1.1", "&#x1B;[2J&#x1B;[H", "\x1B[2J\x1B[H"},
                      HostileCase{"forged finding line", "1.0",
                                  "Pipe&#10;forged.xml:1:1: error: FORGED finding [parse-error]",
                                  "Pipe\nforged.xml:1:1: error: FORGED finding [parse-error]"},
                      HostileCase{"carriage return hides the prefix", "1.0", "x&#13;y", "x\ry"},
                      HostileCase{"C1 control sequence introducer", "1.0", "&#x9B;2J",
                                  "\xC2\x9B"
                                  "2J"},
                      HostileCase{"delete", "1.0", "a&#x7F;", "a\x7F"},
                      HostileCase{"right-to-left override", "1.0", "&#x202E;epiP",
                                  "\xE2\x80\xAE"
                                  "epiP"},
                      HostileCase{"isolates", "1.0", "&#x2066;a&#x2069;",
                                  "\xE2\x81\xA6"
                                  "a\xE2\x81\xA9"},
                      HostileCase{"line separator", "1.0", "a&#x2028;b",
                                  "a\xE2\x80\xA8"
                                  "b"},
                      HostileCase{"paragraph separator", "1.0", "a&#x2029;b",
                                  "a\xE2\x80\xA9"
                                  "b"},
                      HostileCase{"byte order mark", "1.0", "&#xFEFF;Pipe",
                                  "\xEF\xBB\xBF"
                                  "Pipe"}),
    kolv_test::CaseNameOfRow());

#if !defined(_WIN32)
// A file name is a text from outside too: a line feed in it cannot forge a finding.
TEST_F(CheckerOutput, FileNameWithControlsIsEscaped) {
  const std::string path = Write("<MergeSet>\n  <Merg/>\n</MergeSet>\n",
                                 "a\nforged.xml:1:1: error: X [parse-error]\x1B[2J.xml");
  const std::string output = Run("--quiet", path).output;
  EXPECT_EQ(RawControl(output), "");
  EXPECT_NE(output.find("a\\x0Aforged.xml:1:1: error: X [parse-error]\\x1B[2J.xml:2:3: warning:"),
            std::string::npos)
      << output;
}
#endif

// A home whose XmPlant.ini names a rules file with controls in its name: the switch's steps,
// the path of the rules file and its finding print escaped, in text and with --ini.
TEST_F(CheckerOutput, HostileIniValueIsEscaped) {
  std::filesystem::create_directories(std::filesystem::path(Folder()) / "Ini");
  const std::string ini = Write("[filter]\nMerge=a\x1B[2J\xE2\x80\xAE.xml\n", "Ini/XmPlant.ini");
  const kolv_test::ScopedEnv override("XMpLantHomeOVERRIDE", Folder());
  const kolv_test::ScopedEnv installPath("QABInstallPath", std::nullopt);
  const ProgramRun run = kolv_test::RunProgram(XMPLANT_RULES);
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_EQ(RawControl(run.output), "");
  EXPECT_NE(run.output.find("a\\x1B[2J\\u202E.xml"), std::string::npos) << run.output;
  EXPECT_EQ(RawControl(kolv_test::RunProgram(XMPLANT_RULES, "--ini " + Quote(ini)).output), "");
}

const char kTwoRules[] =
    "<MergeSet>\n  <Merge>\n    <Operation Action=\"merge\"/>\n    <Selection S3DType=\"Pipe\"/>\n"
    "  </Merge>\n  <Merge>\n    <Operation Action=\"merge\"/>\n    <Selection S3DType=\"Pipe\"/>\n"
    "    <Note/>\n  </Merge>\n</MergeSet>\n";

TEST_F(CheckerOutput, CheckstyleListsEachFindingOfEachFile) {
  const std::string path = Write(kTwoRules);
  const ProgramRun run = Run("--format=checkstyle", path);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<checkstyle version=\"4.3\">\n"
            "  <file name=\"" +
                path +
                "\">\n"
                "    <error line=\"6\" column=\"3\" severity=\"warning\" message=\"S3DType "
                "&quot;Pipe&quot; is filed already by the rule at line 2; this rule is counted "
                "and not filed\" source=\"xmplant-rules.duplicate-key\"/>\n"
                "    <error line=\"9\" column=\"5\" severity=\"warning\" message=\"&lt;Note&gt; is "
                "not an element of rules files and is not read\" "
                "source=\"xmplant-rules.unknown-element\"/>\n"
                "  </file>\n</checkstyle>\n");
}

#if !defined(_WIN32)
// A checkstyle report stays well-formed XML whatever the names hold: U+FFFE in the name of a
// rules file given, U+FFFF in the one that a home's ini names (Merge=). xmllint judges.
TEST_F(CheckerOutput, CheckstyleWithNoncharactersInNamesIsWellFormedXml) {
  if (std::system("xmllint --version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xmllint is not installed";
  }
  const std::string rules = Write(kTwoRules, "a\xEF\xBF\xBE.xml");
  std::filesystem::create_directories(std::filesystem::path(Folder()) / "Ini");
  Write("[filter]\nMerge=b\xEF\xBF\xBF.xml\n", "Ini/XmPlant.ini");
  const kolv_test::ScopedEnv override("XMpLantHomeOVERRIDE", Folder());
  const kolv_test::ScopedEnv installPath("QABInstallPath", std::nullopt);
  const std::string out = Folder() + "/out.xml";
  const std::string err = Folder() + "/err.txt";
  for (const auto& [arguments, escape] :
       {std::pair<std::string, std::string>{"--format=checkstyle -- " + Quote(rules), "\\uFFFE"},
        {"--format=checkstyle", "\\uFFFF"}}) {
    SCOPED_TRACE(arguments);
    kolv_test::RunProgramInto(XMPLANT_RULES, arguments, out, err);
    std::ifstream in(out, std::ios::binary);
    const std::string report((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    EXPECT_NE(report.find(escape), std::string::npos) << report;
    const ProgramRun lint = kolv_test::RunProgram("xmllint", "--noout " + Quote(out));
    EXPECT_EQ(lint.status, 0) << lint.output << report;
  }
}
#endif

TEST_F(CheckerOutput, ColourAndACaretUnderTheColumnWhenAsked) {
  const std::string path = Write(kTwoRules);
  EXPECT_EQ(Run("--quiet --color=always --exclude=unknown-element", path).output,
            "\x1B[1m" + path +
                ":6:3:\x1B[0m \x1B[1;35mwarning:\x1B[0m S3DType \"Pipe\" is filed already by the "
                "rule at line 2; this rule is counted and not filed [duplicate-key]\n"
                "  <Merge>\n  \x1B[1;32m^\x1B[0m\n");
  // A finding about the folder's config has no line of the rules file under it.
  Write("exclude = unknown-element,duplicate-ky\n", ".xmplant-rules");
  const std::string config = (std::filesystem::path(Folder()) / ".xmplant-rules").string();
  EXPECT_EQ(Run("--quiet --color=always --exclude=duplicate-key", path).output,
            "\x1B[1m" + config +
                ":1:27:\x1B[0m \x1B[1;35mwarning:\x1B[0m unknown code duplicate-ky: did you mean "
                "duplicate-key? [unknown-code]\n");
  std::filesystem::remove(config);
  // Piped, with the default: plain lines; gcc is plain whatever is asked.
  EXPECT_EQ(RawControl(Run("--quiet", path).output), "");
  EXPECT_EQ(RawControl(Run("--format=gcc --color=always", path).output), "");
}

// The caret stands under the column of the line as printed, escapes included.
TEST_F(CheckerOutput, CaretCountsTheEscapesBeforeIt) {
  const std::string path = Write(
      "<MergeSet>\n\t<Merge>\n\t\t<Operation Action=\"merge\"/>\n\t\t<Selection "
      "S3DType=\"Pipe\"/><Selection S3DType=\"Pipe\"/>\n\t</Merge>\n</MergeSet>\n");
  EXPECT_EQ(Run("--quiet --color=never", path).output,
            path +
                ":2:2: warning: rule skipped: a Merge needs exactly one Selection below it, "
                "and this one has 2 [selection-count]\n");
  const std::string coloured = Run("--quiet --color=always", path).output;
  EXPECT_NE(coloured.find("\\x09<Merge>\n    \x1B[1;32m^"), std::string::npos) << coloured;
}

// A rules file of one long line with a finding at each of its many elements: each finding
// shows a window of the line within the width that COLUMNS gives (the output is no terminal),
// not the whole line, so that the colour form writes a few times what the plain one writes
// instead of the line once a finding.
TEST_F(CheckerOutput, OneLongLineIsShownCutToTheWidth) {
  std::string line = "<MergeSet>";
  for (int i = 0; i < 2000; ++i) {
    line += "<Note a=\"" + std::to_string(i) + "\"/>";
  }
  const std::string path = Write(line + "</MergeSet>\n");
  const kolv_test::ScopedEnv columns("COLUMNS", std::string("60"));
  const std::string plain = Run("--quiet --color=never", path).output;
  const std::string coloured = Run("--quiet --color=always", path).output;
  EXPECT_LT(coloured.size(), 3 * plain.size());
  std::istringstream lines(std::regex_replace(coloured, std::regex("\x1B\\[[0-9;]*m"), ""));
  std::size_t shown = 0;
  for (std::string finding, source, caret;
       std::getline(lines, finding) && std::getline(lines, source) && std::getline(lines, caret);
       ++shown) {
    ASSERT_LE(source.size(), 60u) << source;
    ASSERT_EQ(caret.back(), '^') << caret;
    // The caret stands under the "<" of the element that the finding's column names.
    EXPECT_EQ(source.substr(caret.size() - 1, 6), "<Note ") << finding << "\n" << source;
  }
  EXPECT_EQ(shown, static_cast<std::size_t>(std::count(plain.begin(), plain.end(), '\n')));
}

#if !defined(_WIN32)
// A config that is there but cannot be read stops the run with its reason, before anything is
// printed, rather than showing what it was meant to hide.
TEST_F(CheckerOutput, ConfigLinkToNothingStopsTheRun) {
  const std::string path = Write(kTwoRules);
  std::filesystem::create_symlink("moved-away", std::filesystem::path(Folder()) / ".xmplant-rules");
  const ProgramRun run = Run("--quiet", path);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output,
            "xmplant-rules: " + Folder() + "/.xmplant-rules: a link to nothing: not read\n");
}
#endif

// What is shown, chosen on the command line, in the rules file and in its folder.
struct ChoiceCase {
  const char* name;
  std::string rules;
  std::string config;  // the folder's .xmplant-rules; empty: none
  std::string options;
  std::vector<std::string> codes;  // shown, in order
  int strictStatus;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) {
  *os << c.name;
}

class ChosenFindings : public CheckerOutput, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChosenFindings, AreTheOnlyOnesShownAndCounted) {
  const ChoiceCase& c = GetParam();
  const std::string path = Write(c.rules);
  if (!c.config.empty()) {
    Write(c.config, ".xmplant-rules");
  }
  const nlohmann::json document = nlohmann::json::parse(Run(c.options + " --json", path).output);
  std::vector<std::string> codes;
  for (const auto& finding : document["findings"]) {
    codes.push_back(finding["code"]);
  }
  EXPECT_EQ(codes, c.codes);
  EXPECT_EQ(Run(c.options + " --strict --quiet", path).status, c.strictStatus);
}

const std::string kSuppressedNext =
    "<MergeSet>\n  <Merge>\n    <Operation Action=\"merge\"/>\n    <Selection S3DType=\"Pipe\"/>\n"
    "  </Merge>\n  <!-- xmplant-rules: disable=duplicate-key -->\n  <Merge>\n    <Operation "
    "Action=\"merge\"/>\n    <Selection S3DType=\"Pipe\"/>\n  </Merge>\n  <Merge>\n    <Operation "
    "Action=\"merge\"/>\n    <Selection S3DType=\"Pipe\"/>\n  </Merge>\n</MergeSet>\n";

INSTANTIATE_TEST_SUITE_P(
    Checker, ChosenFindings,
    ::testing::Values(
        ChoiceCase{"everything", kTwoRules, "", "", {"duplicate-key", "unknown-element"}, 3},
        ChoiceCase{
            "one code excluded", kTwoRules, "", "--exclude duplicate-key", {"unknown-element"}, 3},
        ChoiceCase{
            "two codes excluded", kTwoRules, "", "--exclude=duplicate-key,unknown-element", {}, 0},
        ChoiceCase{"errors only", kTwoRules, "", "--severity=error", {}, 0},
        ChoiceCase{
            "errors only keep a refusal", "<MergeSet>", "", "--severity error", {"parse-error"}, 2},
        ChoiceCase{"next element suppressed", kSuppressedNext, "", "", {"duplicate-key"}, 3},
        ChoiceCase{"whole file suppressed",
                   "<!-- xmplant-rules: disable-file=unknown-element duplicate-key -->\n" +
                       std::string(kTwoRules),
                   "",
                   "",
                   {"duplicate-key"},
                   3},
        ChoiceCase{"config excludes",
                   kTwoRules,
                   "# the team's choice\nexclude = unknown-element\n",
                   "",
                   {"duplicate-key"},
                   3},
        ChoiceCase{"config written with a byte order mark",
                   kTwoRules,
                   "\xEF\xBB\xBF# the team's choice\r\nexclude = unknown-element\r\n",
                   "",
                   {"duplicate-key"},
                   3},
        ChoiceCase{"config severity", kTwoRules, "severity = error\n", "", {}, 0},
        ChoiceCase{"command line severity over config",
                   kTwoRules,
                   "severity = error\n",
                   "--severity warning",
                   {"duplicate-key", "unknown-element"},
                   3}),
    kolv_test::CaseNameOfRow());

TEST_F(CheckerOutput, BadConfigIsBadUsage) {
  const std::string path = Write(kTwoRules);
  Write("exclude = a\nseverity = loud\n", ".xmplant-rules");
  const ProgramRun run = Run("--quiet", path);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find(".xmplant-rules:2: expected \"exclude = CODE,...\", \"severity = "
                            "error|warning\" or \"model = PATH\""),
            std::string::npos)
      << run.output;
}

const char kCleanRules[] =
    "<MergeSet>\n  <Merge>\n    <Operation Action=\"merge\"/>\n    <Selection "
    "ComponentClass=\"Pipe\"/>\n  </Merge>\n</MergeSet>\n";
// The rules of kCleanRules for a class that no item of kPipeModel has.
const char kValveRules[] =
    "<MergeSet>\n  <Merge>\n    <Operation Action=\"merge\"/>\n    <Selection "
    "ComponentClass=\"Valve\"/>\n  </Merge>\n</MergeSet>\n";
const char kPipeModel[] =
    "<?xml version=\"1.0\"?>\n<!-- two pipes -->\n<PlantModel>\n  <Equipment ID=\"E-1\" "
    "ComponentClass=\"Pipe\"/>\n  <Equipment ID=\"E-2\" ComponentClass=\"Pipe\"/>\n"
    "</PlantModel>\n";

// The models of a folder's config, found from the config's folder wherever the checker runs,
// and those of the command line added to them: the rules are judged on all of them at once.
struct ConfigModelCase {
  const char* name;
  std::string config;
  std::string options;  // {OTHER}: a model outside the config's lines
  int status;
  std::string shown;  // a piece of the output
};
void PrintTo(const ConfigModelCase& c, std::ostream* os) {
  *os << c.name;
}

class ConfigModels : public CheckerOutput, public ::testing::WithParamInterface<ConfigModelCase> {};

TEST_P(ConfigModels, GiveTheModelFindings) {
  Write(kPipeModel, "plant.xml");
  std::filesystem::create_directory(Folder() + "/more");
  std::filesystem::create_directory(Folder() + "/empty");
  Write(kPipeModel, "more/other.xml");
  Write(GetParam().config, ".xmplant-rules");
  std::string options = GetParam().options;
  if (const std::size_t at = options.find("{OTHER}"); at != std::string::npos) {
    options.replace(at, 7, Quote(Folder() + "/more/other.xml"));
  }
  const ProgramRun run = Run(options + " --quiet", Write(kValveRules));
  EXPECT_EQ(run.status, GetParam().status) << run.output;
  EXPECT_NE(run.output.find(GetParam().shown), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Checker, ConfigModels,
    ::testing::Values(
        ConfigModelCase{"one model", "model = plant.xml\n", "", 0,
                        ":2:3: warning: the rule acts on nothing: no item of the model has "
                        "ComponentClass \"Valve\""},
        ConfigModelCase{"a line each", "model = plant.xml\nmodel = more\n", "", 0,
                        "no item of the 2 models has"},
        ConfigModelCase{"the command line adds to them", "model = plant.xml\n", "--model {OTHER}",
                        0, "no item of the 2 models has"},
        ConfigModelCase{"a model that is not there", "model = gone.xml\n", "", 2,
                        "gone.xml: error: "},
        ConfigModelCase{"a folder without a model", "model = plant.xml\nmodel = empty\n", "", 2,
                        ".xmplant-rules:2: "}),
    kolv_test::CaseNameOfRow());

// --recursive: a folder as every .xml file below it, in the order of their paths, whatever
// the case of the extension; a folder without one is bad usage.
TEST_F(CheckerOutput, RecursiveTakesTheXmlFilesBelowAFolder) {
#ifdef _WIN32
  GTEST_SKIP() << "the files' names are shown with the separators the walk gives";
#endif
  std::filesystem::create_directories(Folder() + "/rules/b");
  std::filesystem::create_directory(Folder() + "/empty");
  Write(kTwoRules, "rules/b/second.XML");
  Write(kTwoRules, "rules/a.xml");
  Write(kTwoRules, "rules/notes.txt");
  const ProgramRun run = Run("--recursive --format=gcc", Folder() + "/rules");
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string first = Folder() + "/rules/a.xml:6:3: ";
  const std::string second = Folder() + "/rules/b/second.XML:6:3: ";
  ASSERT_NE(run.output.find(first), std::string::npos) << run.output;
  EXPECT_GT(run.output.find(second), run.output.find(first)) << run.output;
  EXPECT_EQ(run.output.find("notes.txt"), std::string::npos) << run.output;

  const ProgramRun empty = Run("--recursive", Folder() + "/empty");
  EXPECT_EQ(empty.status, 2) << empty.output;
  EXPECT_NE(empty.output.find("holds no .xml file (try --help)"), std::string::npos)
      << empty.output;
}

// The hook that repositories of rules files run on commit, run as pre-commit runs it: from the
// repository's top, its entry, then its args (the hook's own, or a config's in their place),
// then the staged files' names. A clean file passes, even one whose name begins with "-"; a
// finding stops the commit; a plant model among the files is no rules file and is skipped;
// args can give a model to try the rules on.
struct HookCase {
  const char* name;
  std::vector<std::string> args;  // empty: the hook's own
  std::vector<std::string> files;
  int status;
  std::string shown;  // a piece of the output; empty: the output is empty
};
void PrintTo(const HookCase& c, std::ostream* os) {
  *os << c.name;
}

// The value of `key` in the hook's definition, a list's items separated by blanks.
std::string HookSetting(const std::string& key) {
  std::ifstream hooks(std::string(KOLV_SOURCE_DIR) + "/.pre-commit-hooks.yaml");
  for (std::string line; std::getline(hooks, line);) {
    if (line.rfind("  " + key + ": ", 0) == 0) {
      std::string value = line.substr(key.size() + 4);
      if (!value.empty() && value.front() == '[') {
        value = value.substr(1, value.size() - 2);
        value.erase(std::remove(value.begin(), value.end(), ','), value.end());
      }
      return value;
    }
  }
  return {};
}

class PreCommitHook : public CheckerOutput, public ::testing::WithParamInterface<HookCase> {
 protected:
  PreCommitHook() : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(Folder());
  }
  ~PreCommitHook() override { std::filesystem::current_path(before_); }

 private:
  const std::filesystem::path before_;
};

TEST_P(PreCommitHook, RunsAsPreCommitPutsItTogether) {
  const std::string entry = HookSetting("entry");
  const std::string prefix = "xmplant-rules ";
  ASSERT_EQ(entry.rfind(prefix, 0), 0u) << "no entry: xmplant-rules ... in .pre-commit-hooks.yaml";
  Write(kCleanRules, "-clean.xml");
  Write(kTwoRules, "faulty.xml");
  Write(kPipeModel, "plant.xml");
  Write(kValveRules, "valve.xml");
  std::string command = entry.substr(prefix.size()) + " ";
  if (GetParam().args.empty()) {
    command += HookSetting("args");
  }
  for (const std::string& arg : GetParam().args) {
    command += " " + arg;
  }
  for (const std::string& file : GetParam().files) {
    command += " " + Quote(file);
  }
  const ProgramRun run = kolv_test::RunProgram(XMPLANT_RULES, command);
  EXPECT_EQ(run.status, GetParam().status) << run.output;
  if (GetParam().shown.empty()) {
    EXPECT_EQ(run.output, "");
  } else {
    EXPECT_NE(run.output.find(GetParam().shown), std::string::npos) << run.output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Checker, PreCommitHook,
    ::testing::Values(HookCase{"a clean file named with a dash", {}, {"-clean.xml"}, 0, ""},
                      HookCase{"a finding stops the commit",
                               {},
                               {"-clean.xml", "faulty.xml"},
                               3,
                               "faulty.xml:6:3: warning: "},
                      HookCase{
                          "a plant model beside the rules", {}, {"-clean.xml", "plant.xml"}, 0, ""},
                      HookCase{"a model in args, the rules act on it",
                               {"--model", "plant.xml", "--"},
                               {"-clean.xml", "plant.xml"},
                               0,
                               ""},
                      HookCase{"a model in args, a rule acts on nothing",
                               {"--model", "plant.xml", "--"},
                               {"valve.xml", "plant.xml"},
                               3,
                               "valve.xml:2:3: warning: the rule acts on nothing"}),
    kolv_test::CaseNameOfRow());

}  // namespace
