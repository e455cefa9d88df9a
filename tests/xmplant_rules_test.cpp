// End to end: the built xmplant-rules on the sample home (through the merge switch), on rules
// files given as arguments, and on bad command lines: exit status, key lines, JSON; then the
// findings it reports for mistakes in XmPlant.ini and the environment, in text and JSON, and
// what --strict and --quiet make of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CaseName.h"
#include "HostileFile.h"
#include "ProgramRun.h"
#include "TestEnvironment.h"
#include "XmplantRulesTest.h"

namespace {

using kolv_test::Example;
using kolv_test::ExpectLines;
using kolv_test::Field;
using kolv_test::kExamples;
using kolv_test::kSampleRules;
using kolv_test::kShownSampleRules;
using kolv_test::ProgramRun;
using kolv_test::Quote;
using kolv_test::XmplantRulesTest;

// The home run must also print the switch state, while a run on a file argument prints no
// Environment part; only the rules part is compared between the two. The expected "(not set)" for
// QABInstallPath relies on that variable being absent when the test starts, as nothing here clears
// it.
TEST_F(XmplantRulesTest, SampleHomeAndFileArgumentShowTheSameRules) {
  // Set before Run(), because the started program reads the variable from the environment it gets.
  // RunOn() below runs with the variable still set, so its output shows that a file argument
  // leaves the home out.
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
  // Guards the comparison below: if neither output had a rules section, two empty strings would
  // compare equal and the test would pass without showing a rule.
  ASSERT_FALSE(RulesSection(fromHome.output).empty()) << fromHome.output;
  EXPECT_EQ(RulesSection(fromHome.output), RulesSection(fromFile.output));
}

// The counts have to agree with one another: three rules filed under S3DType and three under
// ComponentClass make the 6 that the load returned, with no warning to account for a difference.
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
  // Positions in the text stand for the order. The two leading spaces and the newline tie each
  // match to a whole heading line, so "  Pipe\n" cannot be found inside "  PipeSupport\n". A
  // left-hand heading that is absent gives npos, which is less than nothing, and fails.
  EXPECT_LT(out.find("  Grating\n"), out.find("  HandWheel\n"));
  EXPECT_LT(out.find("  HandWheel\n"), out.find("  Pipe\n"));
  EXPECT_LT(out.find("  Handrail\n"), out.find("  Nozzle\n"));
  EXPECT_LT(out.find("  Nozzle\n"), out.find("  PipeSupport\n"));
}

// The load result counts the rules read, not those filed: two rules with one key give "Load
// returned" 2 but "Filed in S3DType" 1, and the difference shows up as one warning. The status
// stays 0, since a warning alone fails a run only under --strict.
TEST_F(XmplantRulesTest, DuplicateKeyIsCountedWarnedAndNotFiled) {
  const ProgramRun run = RunOn(Example("duplicate_key.xml"));
  EXPECT_EQ(run.status, 0) << run.output;
  ExpectLines(run.output,
              {"S3DType rules (1)", "  Pipe", Field("    operation", "merge"),
               Field("Load returned", "2"), Field("Filed in S3DType", "1"), Field("Warnings", "1"),
               "  This s3DType is already given previously. It is not added."});
}

// A load that fails is told apart from one that files nothing: the result is -1, the status 2, the
// parser's own message is shown, and no rules heading is printed that could be taken for an empty
// but valid file.
TEST_F(XmplantRulesTest, MalformedFileShowsTheParserReportAndFails) {
  const ProgramRun run = RunOn(Example("malformed.xml"));
  EXPECT_EQ(run.status, 2) << run.output;
  ExpectLines(run.output, {"Parser report", "Load failed (-1): no rules were filed."});
  EXPECT_NE(run.output.find("Exception message is:"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("S3DType rules"), std::string::npos) << run.output;
}

// The code in brackets at the end of the line is the one the finding carries in other output forms
// too, so both the wording and the code are pinned here.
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
  // The escape ends after FF because the dot is no hexadecimal digit, so the name holds the single
  // byte 0xFF, which occurs in no valid UTF-8 text.
  const std::string path = (folder.path() / "rules_\xFF.xml").string();
  std::ofstream(path, std::ios::binary) << "<MergeSet/>";
  // Here the backslash is itself escaped: the expected name has the four characters \xFF in place
  // of the one raw byte, which keeps the output printable and still tells this name from others.
  const std::string shown = (folder.path() / "rules_\\xFF.xml").string();
  const ProgramRun gcc = RunOn(path, "--format gcc");
  EXPECT_EQ(gcc.status, 2) << gcc.output;
  ExpectLines(gcc.output, {shown + ": error: the file is refused: the path is not UTF-8, so it "
                                   "may name another file: not opened [parse-error]"});
  const ProgramRun checkstyle = RunOn(path, "--format checkstyle");
  // The first and the last match being the same position means there is no second file element. It
  // would also hold with no element at all, as both searches then give npos; the next expectation
  // rules that out.
  EXPECT_EQ(checkstyle.output.find("<file "), checkstyle.output.rfind("<file "))
      << checkstyle.output;
  EXPECT_NE(checkstyle.output.find("<file name=\"" + shown + "\">\n    <error "), std::string::npos)
      << checkstyle.output;
}
#endif

// Having no home is an answer, not a failed load, and so has a status of its own: 1, where an
// unreadable file gives 2. The first block needs both variables unset, so it has to run before the
// second one sets the override.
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
    // A variable that is set but names nothing must give a different reason from one that is not
    // set, so that a mistyped path can be told from a missing setting.
    kolv_test::SetEnv("XMpLantHomeOVERRIDE", kExamples + "/no-such-home");
    const ProgramRun run = Run();
    EXPECT_EQ(run.status, 1) << run.output;
    ExpectLines(run.output, {Field("XMpLant home",
                                   "no XMpLant home found (XMpLantHomeOVERRIDE "
                                   "names no existing path)"),
                             Field("Advanced merging", "off")});
    // The same state once more as JSON, where the reason is a fixed word rather than a sentence; a
    // program reading the document can depend on "no-home".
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
// GoogleTest finds this overload through the namespace of the argument type and uses it to print
// the parameter in a failure. Without it the struct would be shown as raw bytes. It has to stay in
// the same namespace as the struct.
void PrintTo(const CommandLineCase& c, std::ostream* os) {
  *os << c.arguments;
}

class CommandLine : public XmplantRulesTest,
                    public ::testing::WithParamInterface<CommandLineCase> {};

// The text is searched for, not compared whole, so a row can pick one passage out of the long
// help. Rows that end in a newline also pin the end of the line, so nothing may follow the message
// there.
TEST_P(CommandLine, ExitsWithItsStatusAndSaysWhy) {
  const CommandLineCase& c = GetParam();
  const ProgramRun run = Run(c.arguments);
  EXPECT_EQ(run.status, c.status) << run.output;
  EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
}

// Rows with two faults fix which one is reported: the first from the left. "--format=xml
// --frobnicate" complains of the format, "--frobnicate --exclude" of the unknown option. Help is
// the exception and answers with status 0 even after a refused value, unless it stands behind
// "--", where it is a file name. In a list of codes empty items are passed over:
// "duplicate-key,,emptykey" complains of emptykey alone. The rows on missing files need a working
// directory without files of those names.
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
        CommandLineCase{"misspelt code excluded", "--exclude key-blank rules.xml", 2,
                        "xmplant-rules: unknown code key-blank: did you mean key-blanks? (try "
                        "--help)\n"},
        CommandLineCase{"misspelt code among known ones", "--exclude=duplicate-key,,emptykey", 2,
                        "xmplant-rules: unknown code emptykey: did you mean empty-key? (try "
                        "--help)\n"},
        CommandLineCase{"code near none", "--exclude xyzzy rules.xml", 2,
                        "xmplant-rules: unknown code xyzzy (try --help)\n"},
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

// Equal status and output would also be met by two command lines refused with the same message.
// The last expectation closes that gap: a warning must be in the output, which shows that the
// rules file was really read and checked.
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
// Kept without quotes, unlike the three paths above: the rows attach it to "--model=" or put it
// after "--model " and quote it there.
const std::string kTrialModel = kExamples + "/trial/PlantModel.xml";

// The right-hand side of a row is the shorter or plainer form, so the rows also fix defaults.
// "--severity error --severity=warning" matching no severity at all means that the last one counts
// and that warning is the level in force without the option. Repeated --exclude options are joined
// instead, and an empty value excludes nothing. In the last row --quiet makes no difference to the
// gcc form.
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
  // Runs the checker from inside the folder, because only a bare relative name can start with a
  // dash; a full path would start with a slash. In the shell script $0 is the folder and "$@" the
  // program with its arguments. exec replaces the shell, so the status that comes back is the
  // checker's.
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
  // Compared whole: when the command line is refused nothing else may be printed, so no file has
  // been checked before the answer.
  EXPECT_EQ(refused.output, "xmplant-rules: unknown option -rules.xml (try --help)\n");
}
#endif

// The document has to carry what the text form shows for the same home: switch state, rules file,
// load result, and the rules of both maps in key order.
TEST_F(XmplantRulesTest, JsonHoldsTheSameRules) {
  kolv_test::SetEnv("XMpLantHomeOVERRIDE", kExamples);
  const ProgramRun run = Run("--json");
  ASSERT_EQ(run.status, 0) << run.output;
  const nlohmann::json document = Json(run);

  EXPECT_EQ(document["version"], KOLV_PROJECT_VERSION);
  EXPECT_EQ(document["switch"]["merging"], true);
  EXPECT_EQ(document["switch"]["homeFound"], true);
  EXPECT_EQ(document["switch"]["environment"]["XMpLantHomeOVERRIDE"], kExamples);
  // An unset variable is null in the document, not the words "(not set)" of the text form, so it
  // cannot be mistaken for a value.
  EXPECT_TRUE(document["switch"]["environment"]["QABInstallPath"].is_null());
  EXPECT_EQ(document["rulesFile"], kShownSampleRules);
  EXPECT_EQ(document["load"], 6);
  EXPECT_EQ(document["warnings"], nlohmann::json::array());
  EXPECT_EQ(document["exitStatus"], 0);

  std::vector<std::string> keys;
  for (const auto& rule : document["rules"]["S3DType"]) {
    keys.push_back(rule["key"]);
  }
  // The vectors are compared in order, so this checks the sorting by key as well as the set of
  // keys.
  EXPECT_EQ(keys, (std::vector<std::string>{"Grating", "HandWheel", "Pipe"}));
  keys.clear();
  for (const auto& rule : document["rules"]["ComponentClass"]) {
    keys.push_back(rule["key"]);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"Handrail", "Nozzle", "PipeSupport"}));

  // Index 2 rests on the key order checked above: Grating is 0, HandWheel 1 and Pipe 2. Another
  // S3DType rule in the sample with a key before "Pipe" would move it.
  const nlohmann::json pipe = document["rules"]["S3DType"][2];
  EXPECT_EQ(pipe["operation"], "merge");
  EXPECT_EQ(pipe["selectors"], nlohmann::json::parse(R"([{"name":"S3DType","value":"Pipe"},
                                                         {"name":"ComponentClass","value":"Pipe"}])"));
  // Selectors are one flat list, but exclusions are a list of lists: each exclusion is a group of
  // name and value pairs. The two here hold one pair each, so the inner brackets are all that
  // shows the grouping.
  EXPECT_EQ(pipe["exclusions"], nlohmann::json::parse(R"([[{"name":"HeatTracing","value":"Steam"}],
                                                          [{"name":"Line","value":"L-1002"}]])"));
  EXPECT_EQ(document["rules"]["S3DType"][1]["selectors"][0]["value"], "HandWheel");
}

// Each block parses the whole output as JSON, so a parser message or warning printed beside the
// document instead of inside it would break the parse.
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
    // One rule is filed although the load gave 2, the same difference the text form shows for this
    // file.
    EXPECT_EQ(document["rules"]["S3DType"].size(), 1u);
  }
  {
    SCOPED_TRACE("missing file");
    const ProgramRun run = RunOn(kExamples + "/Filter/NoSuchRules.xml", "--json");
    EXPECT_EQ(run.status, 2);
    const nlohmann::json document = Json(run);
    // The document words this failure in its own way, "cannot open" and the path, where the text
    // form prints a finding line. There is no "load" member either, so a reader has to test for it
    // before using it.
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

// One file that cannot be opened is enough for status 2, though the two named before it load and
// are still reported with their own results.
TEST_F(XmplantRulesTest, SeveralFilesAreCheckedEach) {
  const std::string missing = kExamples + "/Filter/NoSuchRules.xml";
  const ProgramRun run =
      Run(Quote(kSampleRules) + " " + Quote(Example("duplicate_key.xml")) + " " + Quote(missing));
  EXPECT_EQ(run.status, 2) << run.output;
  ExpectLines(run.output, {Field("Rules file", kSampleRules), Field("Load returned", "6"),
                           Field("Rules file", Example("duplicate_key.xml")),
                           Field("Load returned", "2"), Field("Rules file", missing)});

  // With more than one file the top level of the document is an array in command line order. With
  // a single file it is an object, as the other JSON tests read it, so a reader has to handle both
  // shapes.
  const nlohmann::json documents =
      Json(Run("--json " + Quote(kSampleRules) + " " + Quote(Example("duplicate_key.xml"))));
  ASSERT_TRUE(documents.is_array());
  ASSERT_EQ(documents.size(), 2u);
  EXPECT_EQ(documents[0]["rulesFile"], kSampleRules);
  EXPECT_EQ(documents[0]["load"], 6);
  EXPECT_EQ(documents[1]["load"], 2);
}

#if !defined(_WIN32)
// Output written to a full device is lost: the status must not say that all went well.
TEST_F(XmplantRulesTest, LostOutputIsAFailureOnStandardError) {
  kolv_test::TemporaryDirectory directory{"xmplant-rules-full"};
  const std::string errors = (directory.path() / "err").string();
  // The empty string stands for the plain text form, so a buffered write that fails is tried on
  // four forms of output.
  for (const char* options : {"--json", "--quiet", "--format=sarif", ""}) {
    SCOPED_TRACE(options);
    EXPECT_EQ(kolv_test::RunProgramInto(
                  XMPLANT_RULES, std::string(options) + " " + Quote(Example("duplicate_key.xml")),
                  "/dev/full", errors),
              2);
    std::ifstream file(errors);
    // Reads the whole of the error file, the empty braces being the end-of-stream iterator. The
    // message is then searched for, so other lines on standard error do not matter.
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
            "-:9:3: warning: S3DType \"Pipe\" is filed already by the rule at line 5; this rule is "
            "counted and not filed [duplicate-key]\n");
  const nlohmann::json document = Json(Run("--json - < " + Quote(kSampleRules)));
  EXPECT_EQ(document["rulesFile"], "-");
  EXPECT_EQ(document["load"], 6);
}

#if !defined(_WIN32)
// A rules file that is no regular file gives an error at once: the checker neither waits on a
// named pipe nor reads a device without end, and names a folder as one. A program that hangs
// is ended by `timeout`, and then fails the case with its status.
struct HostileCase {
  const char* name;
  kolv_test::HostileFile kind;
  std::string finding;  // the error line after the path; {P} stands for the path
};
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

// Shared by the named pipe and the endless device, which are refused with the same words. Both
// would open without trouble, or block, if they were treated as ordinary files.
const char kRefusedUnopened[] = "the file is refused: unable to open file '{P}' [parse-error]";

class HostileRulesFile : public XmplantRulesTest,
                         public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileRulesFile, IsAnErrorAtOnce) {
  kolv_test::TemporaryDirectory directory{"xmplant-rules-hostile"};
  const std::string path = (directory.path() / "Advanced_Merge.xml").string();
  ASSERT_TRUE(kolv_test::MakeHostileFile(GetParam().kind, path));
  // Ten seconds is the bound on a hang. timeout passes on the checker's own status when it ends in
  // time and gives 124 when it had to stop it, so the check for 2 tells the two apart.
  const ProgramRun run =
      kolv_test::RunProgram("timeout", "10 " + Quote(XMPLANT_RULES) + " --quiet " + Quote(path));
  EXPECT_EQ(run.status, 2) << run.output;
  std::string finding = GetParam().finding;
  // The path is known only once the temporary folder exists, so it is put in here: 3 is the length
  // of "{P}". Findings without the mark, such as those for the link loop and the directory, stay
  // as written.
  if (const std::size_t at = finding.find("{P}"); at != std::string::npos) {
    finding.replace(at, 3, path);
  }
  EXPECT_EQ(run.output, path + ": error: " + finding + "\n");
}

// The kinds fall into two groups. The pipe and the device exist but are refused by the parser's
// side with parse-error; the link loop, which leads to no file, and the directory are
// not-readable, and the directory also gets a hint at --recursive.
INSTANTIATE_TEST_SUITE_P(
    XmplantRules, HostileRulesFile,
    ::testing::Values(
        HostileCase{"named pipe", kolv_test::HostileFile::kNamedPipe, kRefusedUnopened},
        HostileCase{"endless device", kolv_test::HostileFile::kEndlessDevice, kRefusedUnopened},
        HostileCase{"symbolic link loop", kolv_test::HostileFile::kSymlinkLoop,
                    "cannot be opened [not-readable]"},
        HostileCase{
            "directory", kolv_test::HostileFile::kDirectory,
            "a folder, not a rules file (--recursive: the .xml files below it) [not-readable]"}),
    kolv_test::CaseNameOfRow());
#endif

// A path longer than 255 bytes is not opened by the reader, and the checker says why.
TEST_F(XmplantRulesTest, OverlongPathIsAnErrorThatSaysSo) {
  kolv_test::TemporaryDirectory directory{"xmplant-rules-long"};
  std::filesystem::path folder = directory.path();
  // Three nested folders of 90 letters each take 3 x 91 = 273 bytes with their separators, already
  // over 255 before the temporary folder and "/rules.xml" are added. One long name would not do:
  // common file systems limit a single name to 255 bytes.
  for (int level = 0; level < 3; ++level) {
    folder /= std::string(90, static_cast<char>('a' + level));
  }
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "rules.xml").string();
  // The copy is a valid rules file that exists, so the error can come only from the length of its
  // path and not from a missing or malformed file.
  std::filesystem::copy_file(kSampleRules, path);
  ASSERT_GT(path.size(), 255u);

  const ProgramRun run = RunOn(path, "--quiet");
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_EQ(run.output, path + ": error: the path takes " + std::to_string(path.size()) +
                            " bytes in UTF-8, more than 255: the file is not opened "
                            "[path-too-long]\n");
}

#if !defined(_WIN32)
// Uses the sample, which gives no warnings, so the status 2 cannot come from anything found in the
// rules. The message has to be the first line on standard error.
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
  // 40u << 20 is 41,943,040 characters in one attribute. The temporary stream is closed at the end
  // of the statement, so the file is complete before the program is started on it.
  std::ofstream(huge, std::ios::binary) << "<!DOCTYPE PlantModel>\n<PlantModel><Equipment "
                                           "ID=\"E-1\" ComponentClass=\"Vessel\" Note=\""
                                        << std::string(40u << 20, 'x') << "\"/></PlantModel>\n";
  // The model twice, on one worker and on several: what a worker's allocations throw reaches
  // the program's answer too.
  const auto tryOn = [](const std::string& model, const char* jobs) {
    // ulimit -v counts in units of 1024 bytes, so 100000 is about 102 million bytes. It is set in
    // the shell that then becomes the checker through exec, so the limit holds for the checker and
    // not for the test program.
    return kolv_test::RunProgram("sh", "-c 'ulimit -v 100000 && exec \"$0\" \"$@\"' " +
                                           Quote(XMPLANT_RULES) + " --quiet --jobs " + jobs +
                                           " --model " + Quote(model) + " --model " + Quote(model) +
                                           " " + Quote(kExamples + "/trial/Advanced_Merge.xml"));
  };
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    const ProgramRun sample = tryOn(kExamples + "/trial/PlantModel.xml", jobs);
    // Has to pass before the huge model is tried: if the program could not even start or check the
    // small model within the limit, its failure on the huge one would prove nothing.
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

// Under --strict anything found gives status 3, so a status of 0 shows more than the absence of a
// hang: the odd config file neither changes the result nor counts as a finding. The sample is
// copied to a folder of its own so that the config slot beside it can be filled.
TEST_P(CheckerConfigSlot, GivesNoSettingsAtOnce) {
  kolv_test::TemporaryDirectory directory;
  const std::filesystem::path rules = directory.path() / "rules.xml";
  std::filesystem::copy_file(kSampleRules, rules);
  ASSERT_TRUE(kolv_test::MakeHostileFile(GetParam(), directory.path() / ".xmplant-rules"));
  const ProgramRun run = kolv_test::RunProgram(
      "timeout", "20 " + Quote(XMPLANT_RULES) + " --strict " + Quote(rules.string()));
  EXPECT_EQ(run.status, 0) << run.output;
}

// The array is indexed by the enumerator's value, so its order has to follow that of HostileFile.
// "Loop" stays in place although no row below uses it, because without it "Folder" would move down
// and the directory row would read past the end. GoogleTest accepts only letters, digits and
// underscores in these names.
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

// Needs no particular exit status, as one row uses a malformed file; only the number of opens
// counts. None at all fails the test as well as two.
TEST_P(CheckerOpens, TheRulesFileOnce) {
  // A system without strace skips the test instead of failing it; the shell gives a status other
  // than 0 when the command is not found.
  if (std::system("strace -V >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace is not installed";
  }
  kolv_test::TemporaryDirectory directory;
  const std::filesystem::path rules = directory.path() / "rules.xml";
  std::filesystem::copy_file(Example(GetParam().file), rules);
  const std::string trace = (directory.path() / "trace").string();
  // -f follows threads and child processes, so an open made by a worker is seen too. Only calls
  // that open files are traced, so the path in the command line that starts the program is not
  // counted, and -o keeps the trace apart from the checker's output.
  kolv_test::RunProgram("strace", "-f -qq -e trace=open,openat,creat -o " + Quote(trace) + " " +
                                      Quote(XMPLANT_RULES) + " " + GetParam().options + " " +
                                      Quote(rules.string()));
  std::ifstream in(trace);
  int opens = 0;
  for (std::string line; std::getline(in, line);) {
    // The quotes around the path are part of the match: strace prints file names in quotes, and a
    // longer name that merely begins with this path would otherwise count too.
    opens += line.find("\"" + rules.string() + "\"") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(opens, 1);
}

// The rows take the ways in which the file's text is wanted a second time: plain findings, source
// lines with colour, the sarif form, and a refused file reported as JSON. Colour is forced with
// --color=always so that it does not depend on where the output goes.
INSTANTIATE_TEST_SUITE_P(XmplantRules, CheckerOpens,
                         ::testing::Values(OpenCountCase{"text", "duplicate_key.xml", ""},
                                           OpenCountCase{"colour and source lines",
                                                         "unknown_element.xml", "--color=always"},
                                           OpenCountCase{"sarif", "skipped.xml", "--format=sarif"},
                                           OpenCountCase{"refused", "malformed.xml", "--json"}),
                         kolv_test::CaseNameOfRow());
#endif

}  // namespace
