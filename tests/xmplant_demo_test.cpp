// End to end: the demo host translates the sample plant, and its report must show the figures
// that the sample model and the sample rules imply.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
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

// One report line: "  label" padded to the value column, then the value.
std::string Line(const std::string& label, const std::string& value) {
  const std::string indented = "  " + label;
  return indented + std::string(indented.size() < 22 ? 22 - indented.size() : 0, ' ') + value +
         "\n";
}

class XmplantDemoTest : public ::testing::Test {
 protected:
  kolv_test::ScopedEnv override_{"XMpLantHomeOVERRIDE", std::nullopt};
  kolv_test::ScopedEnv installPath_{"QABInstallPath", std::nullopt};

  static ProgramRun Demo(const std::string& examplesDir) {
    return kolv_test::RunProgram(XMPLANT_DEMO, Quote(examplesDir));
  }

  // Runs the demo on the sample examples with `option` and returns its standard output
  // alone; what it writes on standard error must not be needed to read it.
  std::string StandardOutput(const std::string& option) {
    const auto out = scratch_.path() / "out";
    const auto err = scratch_.path() / "err";
    const int status = kolv_test::RunProgramInto(XMPLANT_DEMO, option + " " + Quote(kExamples),
                                                 out.string(), err.string());
    EXPECT_EQ(status, 0) << ReadFile(err);
    return ReadFile(out);
  }

  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  kolv_test::TemporaryDirectory scratch_;
};

void ExpectContains(const std::string& output, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    EXPECT_NE(output.find(text), std::string::npos) << "missing: " << text << "\nin output:\n"
                                                    << output;
  }
}

// The sample model has 30 plant items (every element with a ComponentClass):
//   5 nozzles           collapsed by the Nozzle rule (geometry into their equipment)
//   1 hand wheel        collapsed by the HandWheel rule
//   2 pipes of L-1001   merged by the Pipe rule: one product instance
//   2 handrails         merged by the Handrail rule: one product instance
//   2 gratings          discarded by the Grating rule
//   2 temporary supports discarded by the PipeSupport rule (the third support is not temporary)
//   1 anchor            fails: its ComponentClass is empty
//   15 items            converted on their own: 3 equipment, elbow, valve, flange, tee, 3 pipes
//                       that the Pipe rule's exclusions leave out, support, 2 beams, the gate
//                       that the Handrail rule's exclusion leaves out, and the untyped ladder.
// Each item converted on its own writes an instance and a geometry object: 15 + 2 instances,
// 15 + 4 + 6 geometry objects; the model is one target product.
TEST_F(XmplantDemoTest, ReportShowsWhatTheSampleModelAndRulesImply) {
  const ProgramRun run = Demo(kExamples);
  ASSERT_EQ(run.status, 0) << run.output;
  ExpectContains(
      run.output,
      {
          "using the sample home\n  XMpLantHomeOVERRIDE=" + kExamples,
          "Rules in effect (Load returned 6)\n",
          "Translated 30 plant items: 15 converted, 4 merged, 6 collapsed, 4 discarded, "
          "1 failed\n",
          Line("read", "30  (29 by type, 1 without a type)"),
          Line("created", "25  (24 by type, 1 without a type)"),
          Line("discarded", "4  (4 by type, 0 without a type)"),
          Line("products", "1"),
          Line("product instances", "17"),
          Line("geometry objects", "25"),
          "Discarded by type, most first\n" + Line("Grating", "2") + Line("Support", "2") +
              "Failures (1)\n" + Line("ST-1-X1", "no ComponentClass to map to a target class"),
          Line("option", "AdvancedMerge = on"),
          Line("option", "RulesFile = " + kExamples + kolv_test::kPathSeparator +
                             kolv_test::kPathSeparator + "Filter" + kolv_test::kPathSeparator +
                             "Advanced_Merge.xml"),
          Line("file extension", ".xml"),
          Line("translation type", "XMpLant to 3D model"),
          Line("source file", kExamples + "/model/SamplePlant.xml"),
      });
}

TEST_F(XmplantDemoTest, TalliesAreSortedByCount) {
  const ProgramRun run = Demo(kExamples);
  ASSERT_EQ(run.status, 0) << run.output;
  // Nozzle and Pipe (5 each) lead the read tally, ties in name order; Anchor (1) comes late.
  const std::size_t tally = run.output.find("Read by type, most first\n");
  ASSERT_NE(tally, std::string::npos) << run.output;
  const std::string expectedStart = Line("Nozzle", "5") + Line("Pipe", "5") + Line("Support", "3");
  EXPECT_EQ(run.output.compare(tally + 25, expectedStart.size(), expectedStart), 0) << run.output;
  ExpectContains(run.output, {"Created by type, most first\n" + Line("Nozzle", "5") +
                              Line("Pipe", "5") + Line("Beam", "2")});
}

TEST_F(XmplantDemoTest, WithoutRulesEveryConvertibleItemIsConvertedOnItsOwn) {
  kolv_test::TemporaryDirectory home;  // a home without XmPlant.ini and without rules
  kolv_test::SetEnv("XMpLantHomeOVERRIDE", home.path().string());
  const ProgramRun run = Demo(kExamples);
  ASSERT_EQ(run.status, 0) << run.output;
  ExpectContains(
      run.output,
      {"XMpLant home: taken from the environment\n", "Advanced merging is off: no rules apply.\n",
       "Translated 30 plant items: 29 converted, 1 failed\n",
       Line("discarded", "0  (0 by type, 0 without a type)"), Line("product instances", "29"),
       Line("geometry objects", "29"), Line("option", "AdvancedMerge = off")});
}

#if !defined(_WIN32)
// A home whose Ini/XmPlant.ini exists but cannot be read as one: the translation runs at once
// without rules (a hang is ended after a generous 30 s, and fails).
class XmplantDemoHostileIniTest : public XmplantDemoTest,
                                  public ::testing::WithParamInterface<kolv_test::HostileIni> {
 protected:
  void TearDown() override {
    if (!ini_.empty()) {
      kolv_test::RestoreRights(ini_);
    }
  }
  std::filesystem::path ini_;
};

TEST_P(XmplantDemoHostileIniTest, TranslatesWithoutRules) {
  if (GetParam().needsRights && geteuid() == 0) {
    GTEST_SKIP() << "root reads the file whatever its rights";
  }
  const std::filesystem::path home = scratch_.path() / "home";
  std::filesystem::create_directories(home / "Ini");
  std::filesystem::create_directories(home / "Filter");
  std::filesystem::copy_file(kExamples + "/Filter/Advanced_Merge.xml",
                             home / "Filter" / "Advanced_Merge.xml");
  ini_ = home / "Ini" / "XmPlant.ini";
  GetParam().make(ini_);
  kolv_test::SetEnv("XMpLantHomeOVERRIDE", home.string());
  const ProgramRun run =
      kolv_test::RunProgram("timeout", "30 " + Quote(XMPLANT_DEMO) + " " + Quote(kExamples));
  EXPECT_EQ(run.status, 0) << run.output;
  ExpectContains(run.output, {"Advanced merging is off: no rules apply.\n"});
}

INSTANTIATE_TEST_SUITE_P(XmplantDemo, XmplantDemoHostileIniTest,
                         ::testing::ValuesIn(kolv_test::HostileInis()), kolv_test::CaseNameOfRow());
#endif

TEST_F(XmplantDemoTest, UnreadableModelFails) {
  kolv_test::TemporaryDirectory examples;
  std::filesystem::create_directory(examples.path() / "model");
  std::ofstream(examples.path() / "model" / "SamplePlant.xml") << "<PlantModel><Item>";
  const ProgramRun run = Demo(examples.path().string());
  EXPECT_EQ(run.status, 2) << run.output;
  ExpectContains(run.output, {"xmplant-demo: cannot read "});
}

// Without EXAMPLES_DIR the demo takes the sample home and model installed with it
// (share/KOLVXMpLantUtils/examples beside its bin folder), also in the build tree.
TEST_F(XmplantDemoTest, WithoutArgumentsTranslatesTheSampleInstalledBesideIt) {
  const ProgramRun run = kolv_test::RunProgram(XMPLANT_DEMO);
  ASSERT_EQ(run.status, 0) << run.output;
  const auto installed = std::filesystem::path(XMPLANT_DEMO).parent_path().parent_path() / "share" /
                         "KOLVXMpLantUtils" / "examples";
  ExpectContains(run.output, {"using the sample home\n  XMpLantHomeOVERRIDE=" +
                                  installed.lexically_normal().string() + "\n",
                              "Translated 30 plant items: "});
}

// The leaves of a JSON document as "path: type"; arrays of objects add "[]" to the path, and
// the keys of a byType object are data, written "<type>".
void Flatten(const nlohmann::json& value, const std::string& path,
             std::map<std::string, std::string>& leaves) {
  if (value.is_object()) {
    const bool keysAreTypes = path.size() >= 6 && path.compare(path.size() - 6, 6, "byType") == 0;
    for (const auto& [key, child] : value.items()) {
      Flatten(child, path + (path.empty() ? "" : ".") + (keysAreTypes ? "<type>" : key), leaves);
    }
  } else if (value.is_array() && !value.empty() && value.front().is_object()) {
    for (const auto& element : value) {
      Flatten(element, path + "[]", leaves);
    }
  } else if (value.is_array()) {
    leaves[path] = "array of strings";
  } else {
    leaves[path] = value.is_string()           ? "string"
                   : value.is_number_integer() ? "integer"
                   : value.is_number()         ? "number"
                                               : value.type_name();
  }
}

// The fields that docs/statistics-json.md lists: rows "| `path` | type | meaning |".
std::map<std::string, std::string> DocumentedFields() {
  std::ifstream doc(std::string(KOLV_SOURCE_DIR) + "/docs/statistics-json.md");
  const std::regex row(R"(^\| `([^`]+)` \| ([a-z ]+) \|)");
  std::map<std::string, std::string> fields;
  std::smatch match;
  for (std::string line; std::getline(doc, line);) {
    if (std::regex_search(line, match, row)) {
      fields[match[1]] = match[2];
    }
  }
  return fields;
}

TEST_F(XmplantDemoTest, JsonHasTheDocumentedShape) {
  const auto document = nlohmann::json::parse(StandardOutput("--json"));
  std::map<std::string, std::string> leaves;
  Flatten(document, "", leaves);
  const auto documented = DocumentedFields();
  ASSERT_FALSE(documented.empty());
  EXPECT_EQ(leaves, documented);
}

TEST_F(XmplantDemoTest, JsonHoldsTheFiguresOfTheTranslation) {
  const auto document = nlohmann::json::parse(StandardOutput("--json"));
  const auto& source = document["sourceObjects"];
  EXPECT_EQ(source["read"]["total"], 30);
  EXPECT_EQ(source["read"]["withoutType"], 1);
  EXPECT_EQ(source["read"]["byType"]["Nozzle"], 5);
  EXPECT_EQ(source["created"]["total"], 25);
  EXPECT_EQ(source["discarded"]["byType"], nlohmann::json({{"Grating", 2}, {"Support", 2}}));
  EXPECT_EQ(document["targetObjects"],
            nlohmann::json({{"products", 1}, {"productInstances", 17}, {"geometryObjects", 25}}));
  EXPECT_EQ(document["failures"],
            nlohmann::json::parse(
                R"([{"pid": "ST-1-X1", "reason": "no ComponentClass to map to a target class"}])"));
  const auto& translation = document["translation"];
  EXPECT_EQ(translation["fileExtensions"], nlohmann::json({".xml"}));
  EXPECT_EQ(translation["translationType"], "XMpLant to 3D model");
  EXPECT_EQ(translation["options"][0],
            nlohmann::json({{"name", "AdvancedMerge"}, {"value", "on"}}));
  EXPECT_EQ(translation["sourceFile"], kExamples + "/model/SamplePlant.xml");
  EXPECT_GE(translation["totalTimeSeconds"].get<double>(), 0.0);
}

TEST_F(XmplantDemoTest, CsvHasTheTalliesOfEachType) {
  const std::string csv = StandardOutput("--csv");
  EXPECT_EQ(csv.rfind("type,read,created,discarded\r\n", 0), 0u) << csv;
  ExpectContains(csv, {"\r\n\"Grating\",2,0,2\r\n", "\r\n\"Nozzle\",5,5,0\r\n",
                       "\r\n\"Support\",3,1,2\r\n", "\r\n\"Anchor\",1,0,0\r\n"});
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 16) << csv;  // the header and 15 types
}

TEST_F(XmplantDemoTest, VersionAndHelpAnswerAndExit) {
  const ProgramRun version = kolv_test::RunProgram(XMPLANT_DEMO, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, std::string("xmplant-demo ") + KOLV_PROJECT_VERSION + "\n");
  const ProgramRun help = kolv_test::RunProgram(XMPLANT_DEMO, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("usage: xmplant-demo ", 0), 0u) << help.output;
}

struct UsageCase {
  std::string name;
  std::string arguments;
  std::string message;
};

void PrintTo(const UsageCase& row, std::ostream* out) {
  *out << row.name;
}

class XmplantDemoUsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(XmplantDemoUsageTest, BadUsageSaysWhyAndExitsWith2) {
  const ProgramRun run = kolv_test::RunProgram(XMPLANT_DEMO, GetParam().arguments);
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_EQ(run.output, "xmplant-demo: " + GetParam().message + " (try --help)\n");
}

INSTANTIATE_TEST_SUITE_P(
    XmplantDemo, XmplantDemoUsageTest,
    ::testing::Values(UsageCase{"json and csv", "--json --csv",
                                "--json and --csv exclude each other"},
                      UsageCase{"html without file", "--html", "--html needs a file name"},
                      UsageCase{"unknown option", "--pdf", "unknown option --pdf"},
                      UsageCase{"two folders", "one two", "more than one EXAMPLES_DIR"}),
    kolv_test::CaseNameOfRow());

#if !defined(_WIN32)
// A rules file in effect that is no regular file: the demo translates without those rules at
// once, with the reader's refusal in its report, instead of waiting on a named pipe or reading
// a device without end. A demo that hangs is ended by `timeout`, and fails the case.
struct HostileCase {
  const char* name;
  kolv_test::HostileFile kind;
  std::string says;  // what the report says of the rules; {P} stands for the rules file's path
};
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

const char kRefused[] =
    "Advanced merging is on; rules file {P}\nException message is: \nunable to open file "
    "'{P}'\n";

class XmplantDemoHostileRules : public XmplantDemoTest,
                                public ::testing::WithParamInterface<HostileCase> {};

TEST_P(XmplantDemoHostileRules, TranslateWithoutThemAtOnce) {
  const std::filesystem::path home = scratch_.path() / "home";
  std::filesystem::create_directories(home / "Filter");
  ASSERT_TRUE(kolv_test::MakeHostileFile(GetParam().kind, home / "Filter" / "Advanced_Merge.xml"));
  kolv_test::SetEnv("XMpLantHomeOVERRIDE", home.string());
  const ProgramRun run =
      kolv_test::RunProgram("timeout", "10 " + Quote(XMPLANT_DEMO) + " " + Quote(kExamples));
  EXPECT_EQ(run.status, 0) << run.output;
  std::string says = GetParam().says;
  const std::string path = home.string() + "//Filter/Advanced_Merge.xml";
  for (std::size_t at; (at = says.find("{P}")) != std::string::npos;) {
    says.replace(at, 3, path);
  }
  ExpectContains(run.output, {says, "Translated 30 plant items"});
}

INSTANTIATE_TEST_SUITE_P(
    XmplantDemo, XmplantDemoHostileRules,
    ::testing::Values(HostileCase{"named pipe", kolv_test::HostileFile::kNamedPipe, kRefused},
                      HostileCase{"endless device", kolv_test::HostileFile::kEndlessDevice,
                                  kRefused},
                      HostileCase{"symbolic link loop", kolv_test::HostileFile::kSymlinkLoop,
                                  "Advanced merging is off: no rules apply.\n"},
                      HostileCase{"directory", kolv_test::HostileFile::kDirectory, kRefused}),
    kolv_test::CaseNameOfRow());
#endif

}  // namespace
