// End to end: the built xmplant-rules on the sample home (through the merge switch), on rules
// files given as arguments, and on bad command lines: exit status, key lines, JSON; then the
// findings it reports for mistakes in XmPlant.ini and the environment, in text and JSON, and
// what --strict and --quiet make of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "CaseName.h"
#include "HostileFile.h"
#if !defined(_WIN32)
#include "HostileIni.h"
#endif
#include "ProgramRun.h"
#include "TestEnvironment.h"

namespace {

using kolv_test::ProgramRun;
using kolv_test::Quote;

const std::string kExamples = KOLV_EXAMPLES_DIR;
const std::string kSampleRules = kExamples + "/Filter/Advanced_Merge.xml";
// The rules file of the sample home as the checker shows it: the merge switch reports it with
// two separators before Filter (the home ends with one), the checker's outputs with one.
const std::string kShownSampleRules = kExamples + kolv_test::kPathSeparator + "Filter" +
                                      kolv_test::kPathSeparator + "Advanced_Merge.xml";

std::string Example(const std::string& name) {
  return kExamples + "/rules/" + name;
}

class XmplantRulesTest : public ::testing::Test {
 protected:
  // Each case starts with neither variable set.
  kolv_test::ScopedEnv override_{"XMpLantHomeOVERRIDE", std::nullopt};
  kolv_test::ScopedEnv installPath_{"QABInstallPath", std::nullopt};

  static ProgramRun Run(const std::string& arguments = "") {
    return kolv_test::RunProgram(XMPLANT_RULES, arguments);
  }
  static ProgramRun RunOn(const std::string& rulesFile, const std::string& options = "") {
    return Run(options + " " + Quote(rulesFile));
  }
  static nlohmann::json Json(const ProgramRun& run) {
    return nlohmann::json::parse(run.output);  // throws, and so fails the case, when invalid
  }
  // The part of the text output that lists the rules and totals.
  static std::string RulesSection(const std::string& output) {
    const std::size_t start = output.find("\nS3DType rules");
    return start == std::string::npos ? std::string() : output.substr(start);
  }
};

// One line of the text output: a label and its value, in the value column.
std::string Field(const std::string& label, const std::string& value) {
  return label + std::string(label.size() < 25 ? 25 - label.size() : 0, ' ') + value;
}

void ExpectLines(const std::string& output, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    EXPECT_NE(output.find(line + "\n"), std::string::npos)
        << "missing line: " << line << "\nin output:\n"
        << output;
  }
}

TEST_F(XmplantRulesTest, SampleHomeAndFileArgumentShowTheSameRules) {
  kolv_test::SetEnv("XMpLantHomeOVERRIDE", kExamples);
  const ProgramRun fromHome = Run();
  const ProgramRun fromFile = RunOn(kSampleRules);

  EXPECT_EQ(fromHome.status, 0) << fromHome.output;
  EXPECT_EQ(fromFile.status, 0) << fromFile.output;
  ExpectLines(fromHome.output,
              {Field("  XMpLantHomeOVERRIDE", kExamples), Field("  QABInstallPath", "(not set)"),
               Field("XMpLant home", "found"), Field("Advanced merging", "on"),
               Field("Rules file", kShownSampleRules)});
  EXPECT_EQ(fromFile.output.find("Environment"), std::string::npos) << fromFile.output;
  ASSERT_FALSE(RulesSection(fromHome.output).empty()) << fromHome.output;
  EXPECT_EQ(RulesSection(fromHome.output), RulesSection(fromFile.output));
}

TEST_F(XmplantRulesTest, ListsEveryRuleOfTheSampleByMapInKeyOrder) {
  const ProgramRun run = RunOn(kSampleRules);
  ASSERT_EQ(run.status, 0) << run.output;
  ExpectLines(run.output, {"S3DType rules (3)", "  Grating", "  HandWheel", "  Pipe",
                           Field("    operation", "merge"),
                           Field("    selectors", "S3DType=Pipe, ComponentClass=Pipe"),
                           Field("    exclusion", "HeatTracing=Steam"),
                           Field("    exclusion", "Line=L-1002"), "ComponentClass rules (3)",
                           Field("    selectors", "ComponentClass=PipeSupport, Temporary=Yes"),
                           Field("    exclusion", "S3DType=SelfClosingGate"),
                           Field("Load returned", "6"), Field("Filed in S3DType", "3"),
                           Field("Filed in ComponentClass", "3"), Field("Warnings", "none")});
  const std::string& out = run.output;
  EXPECT_LT(out.find("  Grating\n"), out.find("  HandWheel\n"));
  EXPECT_LT(out.find("  HandWheel\n"), out.find("  Pipe\n"));
  EXPECT_LT(out.find("  Handrail\n"), out.find("  Nozzle\n"));
  EXPECT_LT(out.find("  Nozzle\n"), out.find("  PipeSupport\n"));
}

TEST_F(XmplantRulesTest, DuplicateKeyIsCountedWarnedAndNotFiled) {
  const ProgramRun run = RunOn(Example("duplicate_key.xml"));
  EXPECT_EQ(run.status, 0) << run.output;
  ExpectLines(run.output,
              {"S3DType rules (1)", "  Pipe", Field("    operation", "merge"),
               Field("Load returned", "2"), Field("Filed in S3DType", "1"), Field("Warnings", "1"),
               "  This s3DType is already given previously. It is not added."});
}

TEST_F(XmplantRulesTest, MalformedFileShowsTheParserReportAndFails) {
  const ProgramRun run = RunOn(Example("malformed.xml"));
  EXPECT_EQ(run.status, 2) << run.output;
  ExpectLines(run.output, {"Parser report", "Load failed (-1): no rules were filed."});
  EXPECT_NE(run.output.find("Exception message is:"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("S3DType rules"), std::string::npos) << run.output;
}

TEST_F(XmplantRulesTest, MissingFileFailsWithOneLine) {
  const ProgramRun run = RunOn(kExamples + "/Filter/NoSuchRules.xml");
  EXPECT_EQ(run.status, 2) << run.output;
  ExpectLines(run.output,
              {kExamples + "/Filter/NoSuchRules.xml: error: cannot be opened [not-readable]"});
}

#if !defined(_WIN32)
// A name that is not UTF-8 is refused unopened; its findings are filed under the name as it
// was given, not under the U+FFFD twin that the host string makes of it: one file in every
// output.
TEST_F(XmplantRulesTest, FindingsOfANameThatIsNotUtf8AreFiledUnderThatName) {
  const kolv_test::TemporaryDirectory folder;
  const std::string path = (folder.path() / "rules_\xFF.xml").string();
  std::ofstream(path, std::ios::binary) << "<MergeSet/>";
  const std::string shown = (folder.path() / "rules_\\xFF.xml").string();
  const ProgramRun gcc = RunOn(path, "--format gcc");
  EXPECT_EQ(gcc.status, 2) << gcc.output;
  ExpectLines(gcc.output, {shown + ": error: the file is refused: the path is not UTF-8, so it "
                                   "may name another file: not opened [parse-error]"});
  const ProgramRun checkstyle = RunOn(path, "--format checkstyle");
  EXPECT_EQ(checkstyle.output.find("<file "), checkstyle.output.rfind("<file "))
      << checkstyle.output;
  EXPECT_NE(checkstyle.output.find("<file name=\"" + shown + "\">\n    <error "), std::string::npos)
      << checkstyle.output;
}
#endif

TEST_F(XmplantRulesTest, WithoutAHomeMergingIsOff) {
  {
    SCOPED_TRACE("neither variable set");
    const ProgramRun run = Run();
    EXPECT_EQ(run.status, 1) << run.output;
    ExpectLines(run.output,
                {Field("XMpLant home", "no XMpLant home found (neither variable is set)"),
                 Field("Advanced merging", "off"), "No rules file is in effect."});
  }
  {
    SCOPED_TRACE("override names no directory");
    kolv_test::SetEnv("XMpLantHomeOVERRIDE", kExamples + "/no-such-home");
    const ProgramRun run = Run();
    EXPECT_EQ(run.status, 1) << run.output;
    ExpectLines(run.output, {Field("XMpLant home",
                                   "no XMpLant home found (XMpLantHomeOVERRIDE "
                                   "names no existing path)"),
                             Field("Advanced merging", "off")});
    const nlohmann::json document = Json(Run("--json"));
    EXPECT_EQ(document["switch"]["homeFound"], false);
    EXPECT_EQ(document["switch"]["reason"], "no-home");
  }
}

// One command line, its exit status, and a text the output contains.
struct CommandLineCase {
  const char* name;
  std::string arguments;
  int status;
  std::string expected;
};
void PrintTo(const CommandLineCase& c, std::ostream* os) {
  *os << c.arguments;
}

class CommandLine : public XmplantRulesTest,
                    public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLine, ExitsWithItsStatusAndSaysWhy) {
  const CommandLineCase& c = GetParam();
  const ProgramRun run = Run(c.arguments);
  EXPECT_EQ(run.status, c.status) << run.output;
  EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    XmplantRules, CommandLine,
    ::testing::Values(
        CommandLineCase{"help lists the exit status", "--help", 0,
                        "Exit status:\n  0  every rules file was loaded"},
        CommandLineCase{"version", "--version", 0,
                        std::string("xmplant-rules ") + KOLV_PROJECT_VERSION + "\n"},
        CommandLineCase{"unknown option", "--frobnicate", 2,
                        "xmplant-rules: unknown option --frobnicate (try --help)\n"},
        CommandLineCase{"help explains strict", "--help", 0,
                        "  3  with --strict: every rules file was loaded, but something was "
                        "found\n"},
        CommandLineCase{"missing rules file", "missing.xml", 2,
                        "missing.xml: error: cannot be opened [not-readable]\n"},
        CommandLineCase{"missing ini", "--ini missing.ini", 2,
                        "missing.ini: error: cannot be opened [not-readable]\n"},
        CommandLineCase{"ini with a rules file", "--ini missing.ini rules.xml", 2,
                        "xmplant-rules: --ini takes no rules files (try --help)\n"},
        CommandLineCase{"help names the anchor of each code", "--help", 0,
                        "(rules-file.md#duplicate-key)"},
        CommandLineCase{"unknown format", "--format=xml rules.xml", 2,
                        "xmplant-rules: unknown format xml (try --help)\n"},
        CommandLineCase{"unknown severity", "--severity info rules.xml", 2,
                        "xmplant-rules: unknown severity info (try --help)\n"},
        CommandLineCase{"option without its value", "--exclude", 2,
                        "xmplant-rules: --exclude needs a value (try --help)\n"},
        CommandLineCase{"value for an option without one", "--strict=yes", 2,
                        "xmplant-rules: unknown option --strict=yes (try --help)\n"},
        CommandLineCase{"file name after the end of the options", "--quiet -- -missing.xml", 2,
                        "-missing.xml: error: cannot be opened [not-readable]\n"},
        CommandLineCase{"help after the end of the options is a file name", "-- --help", 2,
                        "--help: error: cannot be opened [not-readable]\n"},
        CommandLineCase{"unknown option before an option without its value",
                        "--frobnicate --exclude", 2,
                        "xmplant-rules: unknown option --frobnicate (try --help)\n"},
        CommandLineCase{"refused value before an unknown option", "--format=xml --frobnicate", 2,
                        "xmplant-rules: unknown format xml (try --help)\n"},
        CommandLineCase{"unknown short option", "-x rules.xml", 2,
                        "xmplant-rules: unknown option -x (try --help)\n"},
        CommandLineCase{"dash and a digit is an option, not a file", "-1", 2,
                        "xmplant-rules: unknown option -1 (try --help)\n"},
        CommandLineCase{"help answers after a refused value", "--format=xml --help", 0,
                        "Exit status:\n"},
        CommandLineCase{"the end of the options once, then a file named --", "--quiet -- --", 2,
                        "--: error: cannot be opened [not-readable]\n"}),
    kolv_test::CaseNameOfRow());

// Two command lines that must give the same output and exit status: the forms of one option,
// and options given more than once.
struct SameOutputCase {
  const char* name;
  std::string arguments;
  std::string same;
};
void PrintTo(const SameOutputCase& c, std::ostream* os) {
  *os << c.arguments << " | " << c.same;
}

class SameOutput : public XmplantRulesTest, public ::testing::WithParamInterface<SameOutputCase> {};

TEST_P(SameOutput, AsTheOtherForm) {
  const ProgramRun run = Run(GetParam().arguments);
  const ProgramRun same = Run(GetParam().same);
  EXPECT_EQ(run.status, same.status) << run.output;
  EXPECT_EQ(run.output, same.output);
  EXPECT_NE(run.output.find(": warning: "), std::string::npos) << run.output;
}

const std::string kSkipped = Quote(Example("skipped.xml"));
const std::string kMisfiled = Quote(Example("misfiled.xml"));
const std::string kTrialRules = Quote(kExamples + "/trial/Advanced_Merge.xml");
const std::string kTrialModel = kExamples + "/trial/PlantModel.xml";

INSTANTIATE_TEST_SUITE_P(
    XmplantRules, SameOutput,
    ::testing::Values(
        SameOutputCase{"format after an equals sign", "--format=gcc " + kSkipped,
                       "--format gcc " + kSkipped},
        SameOutputCase{"model after an equals sign",
                       "--quiet --model=" + Quote(kTrialModel) + " " + kTrialRules,
                       "--quiet --model " + Quote(kTrialModel) + " " + kTrialRules},
        SameOutputCase{"empty value after an equals sign", "--quiet --exclude= " + kSkipped,
                       "--quiet " + kSkipped},
        SameOutputCase{"last format counts", "--format json --format gcc " + kSkipped,
                       "--format gcc " + kSkipped},
        SameOutputCase{"format after json counts", "--json --format gcc " + kSkipped,
                       "--format gcc " + kSkipped},
        SameOutputCase{"exclusions add up",
                       "--quiet --exclude duplicate-key --exclude key-blanks " + kMisfiled,
                       "--quiet --exclude duplicate-key,key-blanks " + kMisfiled},
        SameOutputCase{"last severity counts",
                       "--quiet --severity error --severity=warning " + kMisfiled,
                       "--quiet " + kMisfiled},
        SameOutputCase{"flag twice", "--quiet --quiet " + kSkipped, "--quiet " + kSkipped},
        SameOutputCase{"options after the file", kSkipped + " --quiet --format gcc",
                       "--format gcc " + kSkipped}),
    kolv_test::CaseNameOfRow());

#if !defined(_WIN32)
// A rules file whose name starts with a dash: after "--" it is read, before it it is an option
// of none.
TEST_F(XmplantRulesTest, FileNamedLikeAnOptionIsReadAfterTheEndOfTheOptions) {
  kolv_test::TemporaryDirectory directory;
  std::filesystem::copy_file(Example("skipped.xml"), directory.path() / "-rules.xml");
  const auto runIn = [&](const std::string& arguments) {
    return kolv_test::RunProgram("sh", "-c 'cd \"$0\" && exec \"$@\"' " +
                                           Quote(directory.path().string()) + " " +
                                           Quote(XMPLANT_RULES) + " " + arguments);
  };
  const ProgramRun read = runIn("--quiet -- -rules.xml");
  EXPECT_EQ(read.status, 0) << read.output;
  EXPECT_NE(read.output.find("-rules.xml:7:5: warning: rule skipped"), std::string::npos)
      << read.output;
  const ProgramRun refused = runIn("--quiet -rules.xml");
  EXPECT_EQ(refused.status, 2) << refused.output;
  EXPECT_EQ(refused.output, "xmplant-rules: unknown option -rules.xml (try --help)\n");
}
#endif

TEST_F(XmplantRulesTest, JsonHoldsTheSameRules) {
  kolv_test::SetEnv("XMpLantHomeOVERRIDE", kExamples);
  const ProgramRun run = Run("--json");
  ASSERT_EQ(run.status, 0) << run.output;
  const nlohmann::json document = Json(run);

  EXPECT_EQ(document["version"], KOLV_PROJECT_VERSION);
  EXPECT_EQ(document["switch"]["merging"], true);
  EXPECT_EQ(document["switch"]["homeFound"], true);
  EXPECT_EQ(document["switch"]["environment"]["XMpLantHomeOVERRIDE"], kExamples);
  EXPECT_TRUE(document["switch"]["environment"]["QABInstallPath"].is_null());
  EXPECT_EQ(document["rulesFile"], kShownSampleRules);
  EXPECT_EQ(document["load"], 6);
  EXPECT_EQ(document["warnings"], nlohmann::json::array());
  EXPECT_EQ(document["exitStatus"], 0);

  std::vector<std::string> keys;
  for (const auto& rule : document["rules"]["S3DType"]) {
    keys.push_back(rule["key"]);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"Grating", "HandWheel", "Pipe"}));
  keys.clear();
  for (const auto& rule : document["rules"]["ComponentClass"]) {
    keys.push_back(rule["key"]);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"Handrail", "Nozzle", "PipeSupport"}));

  const nlohmann::json pipe = document["rules"]["S3DType"][2];
  EXPECT_EQ(pipe["operation"], "merge");
  EXPECT_EQ(pipe["selectors"], nlohmann::json::parse(R"([{"name":"S3DType","value":"Pipe"},
                                                         {"name":"ComponentClass","value":"Pipe"}])"));
  EXPECT_EQ(pipe["exclusions"], nlohmann::json::parse(R"([[{"name":"HeatTracing","value":"Steam"}],
                                                          [{"name":"Line","value":"L-1002"}]])"));
  EXPECT_EQ(document["rules"]["S3DType"][1]["selectors"][0]["value"], "HandWheel");
}

TEST_F(XmplantRulesTest, JsonStaysValidOnFailuresAndWarnings) {
  {
    SCOPED_TRACE("malformed file: the parser's report goes into the document");
    const nlohmann::json document = Json(RunOn(Example("malformed.xml"), "--json"));
    EXPECT_EQ(document["load"], -1);
    EXPECT_NE(document["parserReport"].get<std::string>().find("Exception message is:"),
              std::string::npos);
    EXPECT_EQ(document["exitStatus"], 2);
  }
  {
    SCOPED_TRACE("duplicate key");
    const nlohmann::json document = Json(RunOn(Example("duplicate_key.xml"), "--json"));
    EXPECT_EQ(document["load"], 2);
    EXPECT_EQ(
        document["warnings"],
        nlohmann::json::array({"This s3DType is already given previously. It is not added."}));
    EXPECT_EQ(document["rules"]["S3DType"].size(), 1u);
  }
  {
    SCOPED_TRACE("missing file");
    const ProgramRun run = RunOn(kExamples + "/Filter/NoSuchRules.xml", "--json");
    EXPECT_EQ(run.status, 2);
    const nlohmann::json document = Json(run);
    EXPECT_EQ(document["error"], "cannot open " + kExamples + "/Filter/NoSuchRules.xml");
    EXPECT_FALSE(document.contains("load"));
  }
  {
    SCOPED_TRACE("no home");
    const ProgramRun run = Run("--json");
    EXPECT_EQ(run.status, 1);
    const nlohmann::json document = Json(run);
    EXPECT_EQ(document["switch"]["merging"], false);
    EXPECT_EQ(document["switch"]["homeFound"], false);
    EXPECT_TRUE(document["rulesFile"].is_null());
    EXPECT_EQ(document["exitStatus"], 1);
  }
}

// A home of its own for each case: XMpLantHomeOVERRIDE names it, its Filter folder holds the
// sample rules as Advanced_Merge.xml and as old.xml.
// A short text as the checker quotes it: in double quotes, with '"' and '\' escaped.
std::string Shown(const std::string& text) {
  std::string shown = "\"";
  for (const char c : text) {
    shown += (c == '"' || c == '\\') ? std::string{'\\', c} : std::string{c};
  }
  return shown + "\"";
}

class HomeCheck : public XmplantRulesTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(home_ / "Filter");
    for (const char* name : {"Advanced_Merge.xml", "old.xml"}) {
      std::filesystem::copy_file(kSampleRules, home_ / "Filter" / name);
    }
    kolv_test::SetEnv("XMpLantHomeOVERRIDE", home_.string());
  }
  // Writes Ini/XmPlant.ini; returns its path as the checker names it.
  std::string WriteIni(const std::string& text) {
    std::filesystem::create_directories(home_ / "Ini");
    std::ofstream(home_ / "Ini" / "XmPlant.ini", std::ios::binary) << text;
    return home_.string() + kolv_test::kPathSeparator + "Ini" + kolv_test::kPathSeparator +
           "XmPlant.ini";
  }
  std::string Home() const { return home_.string(); }

 private:
  kolv_test::TemporaryDirectory directory_{"xmplant-rules-home"};
  const std::filesystem::path home_ = directory_.path() / "home";
};

// A mistake in XmPlant.ini or the environment, and the finding that must name it.
struct SwitchFindingCase {
  const char* name;
  std::optional<std::string> ini;  // nullopt: the override names a missing folder instead
  const char* code;
  unsigned line;  // 0: about the whole file, or about the variable
  int status;     // without --strict
};
void PrintTo(const SwitchFindingCase& c, std::ostream* os) {
  *os << c.name;
}

// "Advanced_Merge.xml " names no file, but Windows drops the trailing blanks of a file name,
// so there it opens Advanced_Merge.xml.
#if defined(_WIN32)
constexpr int kNameWithTrailingBlankStatus = 0;
#else
constexpr int kNameWithTrailingBlankStatus = 2;
#endif

class SwitchFindings : public HomeCheck, public ::testing::WithParamInterface<SwitchFindingCase> {};

TEST_P(SwitchFindings, NameTheFaultInTextAndJsonAndFailStrict) {
  const SwitchFindingCase& c = GetParam();
  std::string where = "XMpLantHomeOVERRIDE";
  if (c.ini) {
    where = WriteIni(*c.ini);
  } else {
    kolv_test::SetEnv("XMpLantHomeOVERRIDE", Home() + "/no-such-folder");
  }
  const std::string location = where + (c.line != 0 ? ":" + std::to_string(c.line) + ":" : ":");

  const ProgramRun text = Run();
  EXPECT_EQ(text.status, c.status) << text.output;
  bool inText = false;
  std::istringstream lines(text.output);
  for (std::string line; std::getline(lines, line);) {
    inText =
        inText || (line.rfind(location, 0) == 0 && line.find(": warning: ") != std::string::npos &&
                   line.find(std::string("[") + c.code + "]") != std::string::npos);
  }
  EXPECT_TRUE(inText) << text.output;

  const nlohmann::json document = Json(Run("--json"));
  bool inJson = false;
  for (const auto& finding : document["findings"]) {
    inJson = inJson || (finding["code"] == c.code &&
                        (c.ini ? finding["file"] == where : finding["variable"] == where) &&
                        (c.line != 0 ? finding["line"] == c.line : finding["line"].is_null()));
  }
  EXPECT_TRUE(inJson) << document["findings"].dump(2);

  EXPECT_NE(Run("--strict").status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    XmplantRules, SwitchFindings,
    ::testing::Values(
        SwitchFindingCase{"key typo", "[filter]\nMerg=Advanced_Merge.xml\n", "ini-key-misspelled",
                          2, 1},
        SwitchFindingCase{"blanks around the equals sign", "[filter]\nMerge = x.xml\n",
                          "ini-key-misspelled", 2, 1},
        SwitchFindingCase{"plural section name", "[filters]\nMerge=Advanced_Merge.xml\n",
                          "ini-section-misspelled", 1, 1},
        SwitchFindingCase{"capital section name", "[Filter]\nMerge=Advanced_Merge.xml\n",
                          "ini-section-misspelled", 1, 1},
        SwitchFindingCase{"byte order mark", "\xEF\xBB\xBF[filter]\nMerge=Advanced_Merge.xml\n",
                          "ini-bom", 1, 1},
        SwitchFindingCase{"UTF-16", std::string("\xFF\xFE[\0f\0i\0l\0t\0e\0r\0]\0\n\0", 20),
                          "ini-not-text", 1, 1},
        SwitchFindingCase{"empty ini", "", "ini-no-key", 0, 1},
        SwitchFindingCase{"override names a missing folder", std::nullopt, "override-missing", 0,
                          1},
        SwitchFindingCase{"commented-out key line", "[filter]\n;Merge=old.xml\n", "ini-comment", 2,
                          0},
        SwitchFindingCase{"quoted value", "[filter]\nMerge=\"x.xml\"\n", "ini-quoted-value", 2, 2},
        SwitchFindingCase{"trailing blank", "[filter]\nMerge=Advanced_Merge.xml \n",
                          "ini-value-blanks", 2, kNameWithTrailingBlankStatus},
        SwitchFindingCase{"inline comment", "[filter]\nMerge=Advanced_Merge.xml ; old\n",
                          "ini-inline-comment", 2, 2},
        SwitchFindingCase{"control character", "[filter]\nMerge=Advanced_Merge.xml\x1B\n",
                          "ini-control-character", 2, 2},
        SwitchFindingCase{"NUL byte in the value",
                          std::string("[filter]\nMerge=Advanced_Merge.xml\0old.xml\n", 42),
                          "ini-not-text", 2, 0}),
    kolv_test::CaseNameOfRow());

// True when one line of output begins with `start` and ends with `end`.
bool HasLine(const std::string& output, const std::string& start, const std::string& end) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.size() >= start.size() + end.size() && line.rfind(start, 0) == 0 &&
        line.compare(line.size() - end.size(), end.size(), end) == 0) {
      return true;
    }
  }
  return false;
}

#if !defined(_WIN32)
// An Ini/XmPlant.ini that exists but cannot be read as one, or a sparse one of 4 GiB, checked
// in the home and alone: the checker answers at once (a hang is ended after a generous 30 s,
// and fails).
class HostileIniCheck : public HomeCheck,
                        public ::testing::WithParamInterface<kolv_test::HostileIni> {
 protected:
  void SetUp() override {
    HomeCheck::SetUp();
    if (GetParam().needsRights && geteuid() == 0) {
      GTEST_SKIP() << "root reads the file whatever its rights";
    }
    std::filesystem::create_directories(Home() + "/Ini");
    ini_ = Home() + "/Ini/XmPlant.ini";
    GetParam().make(ini_);
  }
  void TearDown() override {
    if (!ini_.empty()) {
      kolv_test::RestoreRights(ini_);
    }
  }
  static ProgramRun RunWithin(const std::string& arguments) {
    return kolv_test::RunProgram("timeout", "30 " + Quote(XMPLANT_RULES) + " " + arguments);
  }

  std::string ini_;
};

// Merging off with the finding that says why, or, for a sparse ini that holds the key, on with
// the home's rules loaded.
TEST_P(HostileIniCheck, InTheHomeIsAnsweredAtOnce) {
  const ProgramRun run = RunWithin("--quiet");
  if (GetParam().code == nullptr) {
    EXPECT_EQ(run.status, 0) << run.output;
    return;
  }
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(HasLine(run.output, ini_ + ": warning: ", std::string(" [") + GetParam().code + "]"))
      << run.output;
}

// Refused when it cannot be read as an ini; read, it names its rules file or none.
TEST_P(HostileIniCheck, AloneIsAnsweredAtOnce) {
  const ProgramRun run = RunWithin("--ini " + Quote(ini_));
  const std::string reason = GetParam().reason;
  if (reason == "on") {
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(HasLine(run.output, "Rules file named", " Advanced_Merge.xml")) << run.output;
    return;
  }
  EXPECT_EQ(run.status, reason == "ini-no-key" ? 1 : 2) << run.output;
  const std::string code = GetParam().refusedAtOpen ? "not-readable" : GetParam().code;
  EXPECT_TRUE(HasLine(run.output, ini_ + ": ", " [" + code + "]")) << run.output;
}
INSTANTIATE_TEST_SUITE_P(XmplantRules, HostileIniCheck,
                         ::testing::ValuesIn(kolv_test::HostileInis()), kolv_test::CaseNameOfRow());
#endif

TEST_F(HomeCheck, ExplainsTheSwitchStepByStep) {
  const std::string ini = WriteIni("[general]\nX=1\n[filter]\nMerge=Advanced_Merge.xml\n");
  const ProgramRun run = Run();
  ASSERT_EQ(run.status, 0) << run.output;
  ExpectLines(
      run.output,
      {"How the merge switch decided",
       "XMpLantHomeOVERRIDE: note: names " + Shown(Home()) +
           ", which exists: the XMpLant home is " + Shown(Home() + kolv_test::kPathSeparator),
       ini + ": note: exists: it alone decides whether advanced merging is on",
       ini + ":3:1: note: opens a filter section",
       ini + ":4:1: note: holds \"Merge=\" inside a filter section: the rules file is "
             "\"Advanced_Merge.xml\""});
  EXPECT_EQ(Json(Run("--json"))["switch"]["steps"].size(), 5u);
  EXPECT_EQ(Run("--strict").status, 0) << "a clean home is clean under --strict too";
}

// The switch names the home's rules file with two separators before Filter, as a host receives
// it; every format shows it with one, in the findings, the rules file's name and SARIF's URIs.
TEST_F(HomeCheck, EveryFormatShowsTheSwitchsPathWithOneSeparator) {
  const std::string separator = kolv_test::kPathSeparator;
  const std::filesystem::path rules =
      std::filesystem::path(Home()) / "Filter" / "Advanced_Merge.xml";
  std::filesystem::copy_file(Example("duplicate_key.xml"), rules,
                             std::filesystem::copy_options::overwrite_existing);
  const std::string reported =
      Home() + separator + separator + "Filter" + separator + "Advanced_Merge.xml";
  const std::string shown = Home() + separator + "Filter" + separator + "Advanced_Merge.xml";
  // A path as a JSON document writes it, without its quotes.
  const auto inJson = [](const std::string& path) {
    const std::string text = nlohmann::json(path).dump();
    return text.substr(1, text.size() - 2);
  };
  const std::vector<std::pair<std::string, std::string>> formats = {
      {"text", Field("Rules file", shown)},
      {"gcc", shown + ":9:3: warning: "},
      {"json", "\"rulesFile\": \"" + inJson(shown) + "\""},
      {"sarif", "/home/Filter/Advanced_Merge.xml\""},
      {"checkstyle", "<file name=\"" + shown + "\">"}};
  for (const auto& [format, expected] : formats) {
    SCOPED_TRACE(format);
    const ProgramRun run = Run("--format " + format);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
    for (const std::string& doubled : {reported, inJson(reported), std::string("//Filter")}) {
      EXPECT_EQ(run.output.find(doubled), std::string::npos) << doubled << " in\n" << run.output;
    }
  }
}

// An ini of any size, with lines of any length, is checked as the switch reads it: the key is
// found, in the home and alone, and nothing is refused.
TEST_F(HomeCheck, LargeInisAndLongLinesAreCheckedNotRefused) {
  std::string large = "[filter]\nMerge=Advanced_Merge.xml\n";
  while (large.size() < 70000) {
    large += "Comment=" + std::string(91, 'c') + "\n";
  }
  for (const std::string& text :
       {large, "[general]\n" + std::string(5000, 'x') + "\n[filter]\nMerge=Advanced_Merge.xml\n"}) {
    const std::string ini = WriteIni(text);
    const ProgramRun inHome = Run("--strict");
    EXPECT_EQ(inHome.status, 0) << inHome.output;
    const ProgramRun alone = Run("--strict --ini " + Quote(ini));
    EXPECT_EQ(alone.status, 0) << alone.output;
    EXPECT_TRUE(HasLine(alone.output, "Rules file named", " Advanced_Merge.xml")) << alone.output;
  }
}

TEST_F(HomeCheck, QuietPrintsTheFindingsOnly) {
  const std::string ini = WriteIni("[filter]\n;Merge=old.xml\n");
  const ProgramRun run = Run("--quiet");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, ini +
                            ":2:1: warning: XmPlant.ini has no comment syntax: this line is the "
                            "key line all the same, and names the rules file \"old.xml\" "
                            "[ini-comment]\n");
}

TEST_F(XmplantRulesTest, SeveralFilesAreCheckedEach) {
  const std::string missing = kExamples + "/Filter/NoSuchRules.xml";
  const ProgramRun run =
      Run(Quote(kSampleRules) + " " + Quote(Example("duplicate_key.xml")) + " " + Quote(missing));
  EXPECT_EQ(run.status, 2) << run.output;
  ExpectLines(run.output, {Field("Rules file", kSampleRules), Field("Load returned", "6"),
                           Field("Rules file", Example("duplicate_key.xml")),
                           Field("Load returned", "2"), Field("Rules file", missing)});

  const nlohmann::json documents =
      Json(Run("--json " + Quote(kSampleRules) + " " + Quote(Example("duplicate_key.xml"))));
  ASSERT_TRUE(documents.is_array());
  ASSERT_EQ(documents.size(), 2u);
  EXPECT_EQ(documents[0]["rulesFile"], kSampleRules);
  EXPECT_EQ(documents[0]["load"], 6);
  EXPECT_EQ(documents[1]["load"], 2);
}

// A rules file with one kind of mistake: the findings the checker reports for it (in the
// order of the file), what Load returned and the rules filed ("S3DType:Pipe").
struct RulesFindingCase {
  const char* name;
  std::string text;
  std::vector<std::string> findings;  // "code@line:column"
  int load;
  std::vector<std::string> filed;
  const char* phrase;  // in the first finding's message; nullptr: not checked
};
void PrintTo(const RulesFindingCase& c, std::ostream* os) {
  *os << c.name;
}

// The usual rule around a line of its own: Merge on line 2, Operation 3, Selection 4.
std::string OneRule(const std::string& action, const std::string& selection,
                    const std::string& more = "") {
  return "<MergeSet>\n  <Merge>\n    <Operation Action=\"" + action + "\"/>\n    " + selection +
         "\n" + more + "  </Merge>\n</MergeSet>\n";
}

// ASCII `text` as UTF-16 little-endian with a byte order mark.
std::string Utf16LE(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

const std::string kPipeRule = OneRule("merge", "<Selection S3DType=\"Pipe\"/>");

class RulesFindings : public XmplantRulesTest,
                      public ::testing::WithParamInterface<RulesFindingCase> {
 protected:
  kolv_test::TemporaryDirectory directory_{"xmplant-rules-findings"};
};

TEST_P(RulesFindings, PointAtTheFault) {
  const RulesFindingCase& c = GetParam();
  const std::string path = (directory_.path() / "rules.xml").string();
  std::ofstream(path, std::ios::binary) << c.text;

  const ProgramRun run = RunOn(path, "--json");
  const nlohmann::json document = Json(run);
  std::vector<std::string> findings;
  for (const auto& finding : document["findings"]) {
    EXPECT_EQ(finding["file"], path);
    findings.push_back(finding["code"].get<std::string>() + "@" + finding["line"].dump() + ":" +
                       finding["column"].dump());
  }
  EXPECT_EQ(findings, c.findings);
  EXPECT_EQ(document["load"], c.load);
  std::vector<std::string> filed;
  for (const char* map : {"S3DType", "ComponentClass"}) {
    for (const auto& rule : document["rules"][map]) {
      filed.push_back(std::string(map) + ":" + rule["key"].get<std::string>());
    }
  }
  EXPECT_EQ(filed, c.filed);
  if (c.phrase != nullptr && !document["findings"].empty()) {
    const std::string message = document["findings"][0]["message"];
    EXPECT_NE(message.find(c.phrase), std::string::npos) << message;
  }
  // The same findings in the compiler's form, and --strict fails on any of them.
  if (!c.findings.empty()) {
    const std::string first = c.findings.front();
    const std::string code = first.substr(0, first.find('@'));
    const std::string at = first.substr(first.find('@') + 1);
    EXPECT_NE(RunOn(path, "--quiet").output.find(path + ":" + at + ": "), std::string::npos);
    EXPECT_NE(RunOn(path, "--quiet").output.find("[" + code + "]\n"), std::string::npos);
    EXPECT_NE(RunOn(path, "--strict").status, 0);
  } else {
    EXPECT_EQ(RunOn(path, "--strict").status, 0);
  }
}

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

#if !defined(_WIN32)
// Output written to a full device is lost: the status must not say that all went well.
TEST_F(XmplantRulesTest, LostOutputIsAFailureOnStandardError) {
  kolv_test::TemporaryDirectory directory{"xmplant-rules-full"};
  const std::string errors = (directory.path() / "err").string();
  for (const char* options : {"--json", "--quiet", "--format=sarif", ""}) {
    SCOPED_TRACE(options);
    EXPECT_EQ(kolv_test::RunProgramInto(
                  XMPLANT_RULES, std::string(options) + " " + Quote(Example("duplicate_key.xml")),
                  "/dev/full", errors),
              2);
    std::ifstream file(errors);
    const std::string said((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(said.find("xmplant-rules: cannot write standard output\n"), std::string::npos)
        << said;
  }
}
#endif

TEST_F(XmplantRulesTest, DashReadsTheRulesFileFromStandardInput) {
  const ProgramRun quiet = Run("--quiet - < " + Quote(Example("duplicate_key.xml")));
  EXPECT_EQ(quiet.status, 0) << quiet.output;
  EXPECT_EQ(quiet.output,
            "-:9:3: warning: S3DType \"Pipe\" is filed already by the rule at line 5: this rule is "
            "counted and not filed [duplicate-key]\n");
  const nlohmann::json document = Json(Run("--json - < " + Quote(kSampleRules)));
  EXPECT_EQ(document["rulesFile"], "-");
  EXPECT_EQ(document["load"], 6);
}

#if !defined(_WIN32)
// A rules file that is no regular file gives an error at once: the checker neither waits on a
// named pipe nor reads a device without end. A program that hangs is ended by `timeout`, and
// then fails the case with its status.
struct HostileCase {
  const char* name;
  kolv_test::HostileFile kind;
  std::string finding;  // the error line after the path; {P} stands for the path
};
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

const char kRefusedUnopened[] = "the file is refused: unable to open file '{P}' [parse-error]";

class HostileRulesFile : public XmplantRulesTest,
                         public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileRulesFile, IsAnErrorAtOnce) {
  kolv_test::TemporaryDirectory directory{"xmplant-rules-hostile"};
  const std::string path = (directory.path() / "Advanced_Merge.xml").string();
  ASSERT_TRUE(kolv_test::MakeHostileFile(GetParam().kind, path));
  const ProgramRun run =
      kolv_test::RunProgram("timeout", "10 " + Quote(XMPLANT_RULES) + " --quiet " + Quote(path));
  EXPECT_EQ(run.status, 2) << run.output;
  std::string finding = GetParam().finding;
  if (const std::size_t at = finding.find("{P}"); at != std::string::npos) {
    finding.replace(at, 3, path);
  }
  EXPECT_EQ(run.output, path + ": error: " + finding + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    XmplantRules, HostileRulesFile,
    ::testing::Values(
        HostileCase{"named pipe", kolv_test::HostileFile::kNamedPipe, kRefusedUnopened},
        HostileCase{"endless device", kolv_test::HostileFile::kEndlessDevice, kRefusedUnopened},
        HostileCase{"symbolic link loop", kolv_test::HostileFile::kSymlinkLoop,
                    "cannot be opened [not-readable]"},
        HostileCase{"directory", kolv_test::HostileFile::kDirectory, kRefusedUnopened}),
    kolv_test::CaseNameOfRow());
#endif

// A path longer than 255 bytes is not opened by the reader, and the checker says why.
TEST_F(XmplantRulesTest, OverlongPathIsAnErrorThatSaysSo) {
  kolv_test::TemporaryDirectory directory{"xmplant-rules-long"};
  std::filesystem::path folder = directory.path();
  for (int level = 0; level < 3; ++level) {
    folder /= std::string(90, static_cast<char>('a' + level));
  }
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "rules.xml").string();
  std::filesystem::copy_file(kSampleRules, path);
  ASSERT_GT(path.size(), 255u);

  const ProgramRun run = RunOn(path, "--quiet");
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_EQ(run.output, path + ": error: the path takes " + std::to_string(path.size()) +
                            " bytes in UTF-8, more than 255: the file is not opened "
                            "[path-too-long]\n");
}

// Rules tried on a model: each finding at its rule's Merge element (line 2, column 3), with
// the model's own values where they help. The sample model has S3DType and ComponentClass;
// the trial model (in the exchange schema) has no S3DType at all.
struct ModelFindingCase {
  const char* name;
  std::string rules;
  std::string model;                  // under examples/
  std::vector<std::string> findings;  // "code@line:column"
  const char* phrase;                 // in the first finding's message
};
void PrintTo(const ModelFindingCase& c, std::ostream* os) {
  *os << c.name;
}

class ModelFindings : public XmplantRulesTest,
                      public ::testing::WithParamInterface<ModelFindingCase> {
 protected:
  kolv_test::TemporaryDirectory directory_{"xmplant-rules-model"};
};

TEST_P(ModelFindings, PointAtTheRuleWithTheModelsValues) {
  const ModelFindingCase& c = GetParam();
  const std::string path = (directory_.path() / "rules.xml").string();
  std::ofstream(path, std::ios::binary) << c.rules;
  const std::string model = "--model " + Quote(kExamples + "/" + c.model);

  const ProgramRun run = RunOn(path, model + " --json");
  const nlohmann::json document = Json(run);
  std::vector<std::string> findings;
  for (const auto& finding : document["findings"]) {
    findings.push_back(finding["code"].get<std::string>() + "@" + finding["line"].dump() + ":" +
                       finding["column"].dump());
  }
  EXPECT_EQ(findings, c.findings);
  ASSERT_FALSE(document["findings"].empty());
  const std::string message = document["findings"][0]["message"];
  EXPECT_NE(message.find(c.phrase), std::string::npos) << message;
  EXPECT_EQ(RunOn(path, model).status, 0);
  EXPECT_EQ(RunOn(path, model + " --strict").status, 3);
  EXPECT_EQ(RunOn(path, "--strict").status, 0);  // without the model, nothing to find
}

INSTANTIATE_TEST_SUITE_P(
    XmplantRules, ModelFindings,
    ::testing::Values(
        ModelFindingCase{"key matches no item",
                         OneRule("merge", "<Selection ComponentClass=\"GateValv\"/>"),
                         "trial/PlantModel.xml",
                         {"matches-no-item@2:3"},
                         "did you mean \"GateValve\" (2 items)?"},
        ModelFindingCase{"no item has an S3DType",
                         OneRule("discard", "<Selection S3DType=\"Nozzle\"/>"),
                         "trial/PlantModel.xml",
                         {"matches-no-item@2:3"},
                         "(no item has an S3DType at all)"},
        ModelFindingCase{"generic attribute no item has",
                         OneRule("merge",
                                 "<Selection><ItemAttribute Name=\"ComponentClass\" "
                                 "Value=\"Reducer\"/><GenericAttribute Name=\"Insulation\" "
                                 "Value=\"Hot\"/></Selection>"),
                         "trial/PlantModel.xml",
                         {"selector-matches-nothing@2:3"},
                         "no item of the model has an attribute or generic attribute named "
                         "\"Insulation\""},
        // The element's own attribute is matched, a child element's attribute is not.
        ModelFindingCase{"value no keyed item has",
                         OneRule("collapse",
                                 "<Selection><ItemAttribute Name=\"ComponentClass\" "
                                 "Value=\"PipingNetworkSegment\"/><GenericAttribute "
                                 "Name=\"ComponentName\" Value=\"HV-1\"/></Selection>"),
                         "trial/PlantModel.xml",
                         {"selector-matches-nothing@2:3"},
                         "none of the 3 items with ComponentClass \"PipingNetworkSegment\" has "
                         "ComponentName=\"HV-1\""},
        ModelFindingCase{"exclusion never excludes",
                         OneRule("merge", "<Selection ComponentClass=\"Nozzle\"/>",
                                 "    <Exclusion><ItemAttribute Name=\"ComponentName\" "
                                 "Value=\"N9\"/></Exclusion>\n"),
                         "trial/PlantModel.xml",
                         {"exclusion-never-excludes@5:5"},  // at the Exclusion itself
                         "exclusion group 1 (line 5) of the rule keeps no item out of the 4 items"},
        ModelFindingCase{"exclusions keep out all",
                         OneRule("merge", "<Selection ComponentClass=\"Nozzle\"/>",
                                 "    <Exclusion><ItemAttribute Name=\"ComponentClass\" "
                                 "Value=\"Nozzle\"/></Exclusion>\n"),
                         "trial/PlantModel.xml",
                         {"excluded-all@2:3"},
                         "keep out every one of the 4 items it selects"},
        ModelFindingCase{"two rules select an item",
                         "<MergeSet>\n  <Merge>\n    <Operation Action=\"Merge\"/>\n"
                         "    <Selection ComponentClass=\"Nozzle\"/>\n  </Merge>\n"
                         "  <Merge>\n    <Operation Action=\"Collapse\"/>\n"
                         "    <Selection S3DType=\"Nozzle\"/>\n  </Merge>\n</MergeSet>\n",
                         "model/SamplePlant.xml",
                         {"rules-overlap@2:3"},
                         "also selects 5 items (the first P-101A-N1) that the collapse rule "
                         "under S3DType \"Nozzle\" at line 6 takes"}),
    kolv_test::CaseNameOfRow());

TEST_F(XmplantRulesTest, UnreadableModelFailsTheCheck) {
  const ProgramRun run =
      RunOn(kSampleRules, "--quiet --model " + Quote(kExamples + "/no-such.xml"));
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find("error: the model cannot be read: "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("[model-unreadable]"), std::string::npos) << run.output;
}

// Rules tried on a plant: trial/Plant_Merge.xml has a rule for ball valves, which only the
// second drawing of trial/plant/ has, and a misspelled "CheckValv", which no drawing has.
// Judged on one drawing both act on nothing; judged on the plant, however the models are
// given, only the misspelled one does, with the values of both drawings.
struct PlantCase {
  const char* name;
  std::string models;                 // the options that give the models
  std::vector<std::string> findings;  // "code@line"
  const char* phrase;                 // in the last finding's message
};
void PrintTo(const PlantCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kPlantRules = kExamples + "/trial/Plant_Merge.xml";
const std::string kPlant = kExamples + "/trial/plant";
const std::string kFirstDrawing = kPlant + "/PID-201.xml";
const std::string kSecondDrawing = kPlant + "/PID-202.xml";

class PlantFindings : public XmplantRulesTest, public ::testing::WithParamInterface<PlantCase> {};

std::vector<std::string> CodesAndLines(const nlohmann::json& document) {
  std::vector<std::string> findings;
  for (const auto& finding : document["findings"]) {
    findings.push_back(finding["code"].get<std::string>() + "@" + finding["line"].dump());
  }
  return findings;
}

TEST_P(PlantFindings, HoldOnlyWhenTheyHoldInEveryModel) {
  const PlantCase& c = GetParam();
  const nlohmann::json document = Json(RunOn(kPlantRules, c.models + " --json"));
  EXPECT_EQ(CodesAndLines(document), c.findings);
  ASSERT_FALSE(document["findings"].empty());
  const std::string message = document["findings"].back()["message"];
  EXPECT_NE(message.find(c.phrase), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    XmplantRules, PlantFindings,
    ::testing::Values(
        PlantCase{"first drawing alone",
                  "--model " + Quote(kFirstDrawing),
                  {"matches-no-item@9", "matches-no-item@13"},
                  "no item of the model has ComponentClass \"CheckValv\": did you mean "
                  "\"CheckValve\" (1 item)?"},
        PlantCase{"both drawings",
                  "--model " + Quote(kFirstDrawing) + " --model " + Quote(kSecondDrawing),
                  {"matches-no-item@13"},
                  "no item of the 2 models has ComponentClass \"CheckValv\": did you mean "
                  "\"CheckValve\" (3 items in 2 of 2 models)?"},
        PlantCase{"their folder",
                  "--model " + Quote(kPlant),
                  {"matches-no-item@13"},
                  "(3 items in 2 of 2 models)"},
        PlantCase{"on one worker",
                  "--jobs 1 --model " + Quote(kPlant),
                  {"matches-no-item@13"},
                  "(3 items in 2 of 2 models)"},
        PlantCase{"the second drawing twice",
                  "--model " + Quote(kSecondDrawing) + " --model " + Quote(kSecondDrawing),
                  {"matches-no-item@13"},
                  "(4 items in 2 of 2 models)"}),
    kolv_test::CaseNameOfRow());

TEST_F(XmplantRulesTest, PlantJsonShowsTheModelsEachRuleActedIn) {
  const nlohmann::json document = Json(RunOn(kPlantRules, "--json --model " + Quote(kPlant)));
  const nlohmann::json& trial = document["trial"];
  EXPECT_EQ(trial["judgedOver"], 2);
  ASSERT_EQ(trial["models"].size(), 2u);
  EXPECT_EQ(trial["models"][0]["path"], kFirstDrawing);  // a folder's models in path order
  EXPECT_EQ(trial["models"][1]["read"], true);
  std::map<std::string, std::pair<unsigned, std::vector<std::string>>> rules;
  for (const auto& rule : trial["rules"]) {
    rules[rule["key"]] = {rule["hits"], rule["actedIn"]};
  }
  EXPECT_EQ(rules["EquipmentLabel"].first, 2u);
  EXPECT_EQ(rules["EquipmentLabel"].second,
            (std::vector<std::string>{kFirstDrawing, kSecondDrawing}));
  EXPECT_EQ(rules["BallValve"].first, 2u);
  EXPECT_EQ(rules["BallValve"].second, std::vector<std::string>{kSecondDrawing});
  EXPECT_TRUE(rules["CheckValv"].second.empty());
  // Without a model, the document has no trial.
  EXPECT_FALSE(Json(RunOn(kPlantRules, "--json")).contains("trial"));
}

TEST_F(XmplantRulesTest, ModelsListedInAFileOrOnStandardInputAreThePlant) {
  kolv_test::TemporaryDirectory directory{"xmplant-rules-list"};
  const std::string list = (directory.path() / "models.txt").string();
  std::ofstream(list, std::ios::binary) << kFirstDrawing << "\r\n\n" << kSecondDrawing << "\n";
  const std::vector<std::string> plant = {"matches-no-item@13"};
  EXPECT_EQ(CodesAndLines(Json(RunOn(kPlantRules, "--json --models " + Quote(list)))), plant);
  const ProgramRun piped = kolv_test::RunProgram(
      XMPLANT_RULES, "--json --models - " + Quote(kPlantRules) + " < " + Quote(list));
  EXPECT_EQ(CodesAndLines(Json(piped)), plant);
}

// A file that is no plant model is refused by name, and the models beside it are still
// judged; the rules file given as its own model is the common slip.
struct NotAModelCase {
  const char* name;
  std::string bytes;
  const char* reason;
};
void PrintTo(const NotAModelCase& c, std::ostream* os) {
  *os << c.name;
}

const NotAModelCase kNotModels[] = {
    {"rules file", "<MergeSet><Merge><Operation Action=\"Merge\"/></Merge></MergeSet>",
     "its root element is MergeSet, not PlantModel"},
    {"no item", "<PlantModel><Equipment ID=\"E\"/></PlantModel>",
     "it holds no plant item (no element with a ComponentClass)"},
    {"item as root", "<Equipment ID=\"E\" ComponentClass=\"Vessel\"/>",
     "its root element is Equipment, not PlantModel"},
};

class NotAModel : public XmplantRulesTest, public ::testing::WithParamInterface<NotAModelCase> {
 protected:
  kolv_test::TemporaryDirectory directory_{"xmplant-rules-not-a-model"};
};

TEST_P(NotAModel, IsRefusedByNameAndTheOthersAreJudged) {
  const std::string model = (directory_.path() / "other.xml").string();
  std::ofstream(model, std::ios::binary) << GetParam().bytes;
  const ProgramRun alone = RunOn(kPlantRules, "--quiet --model " + Quote(model));
  EXPECT_EQ(alone.status, 2) << alone.output;
  EXPECT_EQ(alone.output,
            model + ": error: no plant model: " + GetParam().reason + " [model-unreadable]\n");

  const ProgramRun beside =
      RunOn(kPlantRules, "--quiet --model " + Quote(model) + " --model " + Quote(kPlant));
  EXPECT_EQ(beside.status, 2) << beside.output;
  EXPECT_NE(beside.output.find(model + ": error: no plant model: "), std::string::npos);
  EXPECT_NE(beside.output.find("(3 items in 2 of 2 models)"), std::string::npos) << beside.output;
}

INSTANTIATE_TEST_SUITE_P(XmplantRules, NotAModel, ::testing::ValuesIn(kNotModels),
                         kolv_test::CaseNameOfRow());

TEST_F(XmplantRulesTest, RulesFileAsTheModelIsRefused) {
  const ProgramRun run = RunOn(kPlantRules, "--quiet --model " + Quote(kPlantRules));
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_EQ(run.output, kPlantRules +
                            ": error: no plant model: its root element is MergeSet, not "
                            "PlantModel [model-unreadable]\n");
}

struct ModelUsageCase {
  const char* name;
  std::string arguments;
  const char* message;
};
void PrintTo(const ModelUsageCase& c, std::ostream* os) {
  *os << c.name;
}

class ModelUsage : public XmplantRulesTest, public ::testing::WithParamInterface<ModelUsageCase> {};

TEST_P(ModelUsage, IsBadUsage) {
  const ProgramRun run = RunOn(kPlantRules, GetParam().arguments);
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find(GetParam().message), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    XmplantRules, ModelUsage,
    ::testing::Values(ModelUsageCase{"no workers", "--jobs 0 --model " + Quote(kPlant),
                                     "--jobs takes"},
                      ModelUsageCase{"workers not a number", "--jobs many", "--jobs takes"},
                      ModelUsageCase{"folder without models",
                                     "--model " + Quote(kExamples + "/Ini"), "holds no .xml file"},
                      ModelUsageCase{"list that cannot be read",
                                     "--models " + Quote(kExamples + "/no-such-list.txt"),
                                     "cannot read the list of models"}),
    kolv_test::CaseNameOfRow());

#if !defined(_WIN32)
TEST_F(XmplantRulesTest, FailedWriteOfStandardOutputExitsWith2) {
  kolv_test::TemporaryDirectory directory;
  const std::string err = (directory.path() / "err").string();
  EXPECT_EQ(
      kolv_test::RunProgramInto(XMPLANT_RULES, "--json " + Quote(kSampleRules), "/dev/full", err),
      2);
  std::ifstream in(err);
  std::string message;
  std::getline(in, message);
  EXPECT_EQ(message, "xmplant-rules: cannot write standard output");
}

// Out of memory: a model with one attribute value of 40 MB, which the parser holds several times
// over, tried with 100 MB of address space, ends with a message and status 2 instead of an abort;
// the same limit leaves room for the sample model, on one worker and on several. The model has a
// document type declaration, whose larger block bound lets the heap fail first (without one, the
// value is refused by that bound). (AddressSanitizer's shadow memory does not fit in such a limit.)
#if !defined(__SANITIZE_ADDRESS__)
TEST_F(XmplantRulesTest, RunOutOfMemoryExitsWith2WithAMessage) {
  kolv_test::TemporaryDirectory directory;
  const std::string huge = (directory.path() / "huge.xml").string();
  std::ofstream(huge, std::ios::binary) << "<!DOCTYPE PlantModel>\n<PlantModel><Equipment "
                                           "ID=\"E-1\" ComponentClass=\"Vessel\" Note=\""
                                        << std::string(40u << 20, 'x') << "\"/></PlantModel>\n";
  // The model twice, on one worker and on several: what a worker's allocations throw reaches
  // the program's answer too.
  const auto tryOn = [](const std::string& model, const char* jobs) {
    return kolv_test::RunProgram("sh", "-c 'ulimit -v 100000 && exec \"$0\" \"$@\"' " +
                                           Quote(XMPLANT_RULES) + " --quiet --jobs " + jobs +
                                           " --model " + Quote(model) + " --model " + Quote(model) +
                                           " " + Quote(kExamples + "/trial/Advanced_Merge.xml"));
  };
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    const ProgramRun sample = tryOn(kExamples + "/trial/PlantModel.xml", jobs);
    ASSERT_EQ(sample.status, 0) << sample.output;
    const ProgramRun run = tryOn(huge, jobs);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("xmplant-rules: out of memory\n"), std::string::npos) << run.output;
  }
}
#endif

// A config file in the rules file's folder that is no regular file (a named pipe, a device,
// a directory) gives no settings, at once: the checker neither waits on it nor reads it
// without end. One that hangs is ended by `timeout`.
class CheckerConfigSlot : public ::testing::TestWithParam<kolv_test::HostileFile> {};

TEST_P(CheckerConfigSlot, GivesNoSettingsAtOnce) {
  kolv_test::TemporaryDirectory directory;
  const std::filesystem::path rules = directory.path() / "rules.xml";
  std::filesystem::copy_file(kSampleRules, rules);
  ASSERT_TRUE(kolv_test::MakeHostileFile(GetParam(), directory.path() / ".xmplant-rules"));
  const ProgramRun run = kolv_test::RunProgram(
      "timeout", "20 " + Quote(XMPLANT_RULES) + " --strict " + Quote(rules.string()));
  EXPECT_EQ(run.status, 0) << run.output;
}

std::string SlotName(const ::testing::TestParamInfo<kolv_test::HostileFile>& info) {
  static const char* const kNames[] = {"Pipe", "Device", "Loop", "Folder"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(XmplantRules, CheckerConfigSlot,
                         ::testing::Values(kolv_test::HostileFile::kNamedPipe,
                                           kolv_test::HostileFile::kEndlessDevice,
                                           kolv_test::HostileFile::kDirectory),
                         SlotName);

// The checker shows the source lines under its findings and reads its suppression comments from
// the bytes the load read: it opens the rules file once, in every output form. Seen from outside
// the process, as the system calls it makes (the test needs strace, which the test profile of
// the dependency script installs).
struct OpenCountCase {
  const char* name;
  const char* file;
  const char* options;
};

class CheckerOpens : public ::testing::TestWithParam<OpenCountCase> {};

TEST_P(CheckerOpens, TheRulesFileOnce) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace is not installed";
  }
  kolv_test::TemporaryDirectory directory;
  const std::filesystem::path rules = directory.path() / "rules.xml";
  std::filesystem::copy_file(Example(GetParam().file), rules);
  const std::string trace = (directory.path() / "trace").string();
  kolv_test::RunProgram("strace", "-f -qq -e trace=open,openat,creat -o " + Quote(trace) + " " +
                                      Quote(XMPLANT_RULES) + " " + GetParam().options + " " +
                                      Quote(rules.string()));
  std::ifstream in(trace);
  int opens = 0;
  for (std::string line; std::getline(in, line);) {
    opens += line.find("\"" + rules.string() + "\"") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(opens, 1);
}

INSTANTIATE_TEST_SUITE_P(XmplantRules, CheckerOpens,
                         ::testing::Values(OpenCountCase{"text", "duplicate_key.xml", ""},
                                           OpenCountCase{"colour and source lines",
                                                         "unknown_element.xml", "--color=always"},
                                           OpenCountCase{"sarif", "skipped.xml", "--format=sarif"},
                                           OpenCountCase{"refused", "malformed.xml", "--json"}),
                         kolv_test::CaseNameOfRow());
#endif

}  // namespace
