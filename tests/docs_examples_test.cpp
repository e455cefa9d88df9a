// The examples of the README and docs/ are files under examples/, so that the docs cannot
// drift: every code block of the docs must be a verbatim part of the example file it names
// (which the build compiles), every example file the docs name is loaded here with the outcome
// the docs state for it, and every console block (a command of xmplant-rules and its output)
// gives that very output when it is run in the examples folder. The shell commands of the docs
// are run by docs_commands.sh, against an install folder and the packages (.ci/package.sh).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CaseName.h"
#include "HostRules.h"
#include "KOLVAdvMergeInitialize.h"
#include "KOLVAdvMergeReader.h"
#include "KOLVFilePath.h"
#include "KOLVString.h"
#include "ProgramRun.h"
#include "TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using hostrules::MapKind;

const fs::path kSourceDir = KOLV_SOURCE_DIR;
const std::string kExamples = (kSourceDir / "examples").string();
const std::string kSeparator = (fs::path("a") / "b").string().substr(1, 1);

// Sends what is written to std::cout into another stream's buffer while it lives: where the
// reader's refusal goes, which the host interface prints to standard output.
class StandardOutputInto {
 public:
  explicit StandardOutputInto(std::ostream& stream) : saved_(std::cout.rdbuf(stream.rdbuf())) {}
  StandardOutputInto(const StandardOutputInto&) = delete;
  StandardOutputInto& operator=(const StandardOutputInto&) = delete;
  ~StandardOutputInto() { std::cout.rdbuf(saved_); }

 private:
  std::streambuf* saved_;  // std::cout's own buffer, given back at the end
};

// Loads `path` (UTF-8) into `rules` once as a host does, with one public reader over both
// maps; its refusal goes to `refusal`.
hostrules::LoadOutcome HostLoad(hostrules::RuleSet& rules, const std::string& path,
                                std::ostream& refusal) {
  return rules.Load([&](KOLVAdvMergeRuleMap& s3dType, KOLVAdvMergeRuleMap& componentClass) {
    const StandardOutputInto into(refusal);
    KOLVAdvMergeReader reader(s3dType, componentClass);
    return hostrules::LoadOutcome{
        reader.Load(KOLVFilePath(KOLVString(path.c_str(), "UTF-8"))), {}, {}};
  });
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The README and every page of docs/.
std::vector<fs::path> DocFiles() {
  std::vector<fs::path> docs = {kSourceDir / "README.md"};
  for (const auto& entry : fs::directory_iterator(kSourceDir / "docs")) {
    if (entry.path().extension() == ".md") {
      docs.push_back(entry.path());
    }
  }
  return docs;
}

// A fenced code block of a doc, with the example file it shows.
struct CodeBlock {
  std::string where;     // doc file and line, for messages
  std::string language;  // the word behind the opening fence
  std::string text;      // the lines between the fences, each with its line end
  std::string file;      // the last "examples/..." named in the paragraph before the block
};

const std::regex kExampleName(R"(examples/[A-Za-z0-9_./-]+\.[A-Za-z]+(-[A-Za-z]+)*)");

std::vector<std::string> ExamplesNamedIn(const std::string& text) {
  std::vector<std::string> names;
  for (std::sregex_iterator it(text.begin(), text.end(), kExampleName), end; it != end; ++it) {
    names.push_back(it->str());
  }
  return names;
}

std::string LastExampleNamedIn(const std::string& text) {
  const std::vector<std::string> names = ExamplesNamedIn(text);
  return names.empty() ? std::string() : names.back();
}

std::vector<CodeBlock> CodeBlocks(const fs::path& doc) {
  std::vector<CodeBlock> blocks;
  std::istringstream lines(ReadFile(doc));
  std::string line, paragraph, lastParagraph;
  CodeBlock* open = nullptr;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (line.rfind("```", 0) == 0) {
      if (open != nullptr) {
        open = nullptr;
      } else {
        const std::string where = doc.filename().string() + ":" + std::to_string(number);
        const std::string& before = paragraph.empty() ? lastParagraph : paragraph;
        blocks.push_back({where, line.substr(3), "", LastExampleNamedIn(before)});
        open = &blocks.back();
      }
      paragraph.clear();
      lastParagraph.clear();
    } else if (open != nullptr) {
      open->text += line + "\n";
    } else if (line.empty()) {
      if (!paragraph.empty()) {
        lastParagraph = paragraph;
      }
      paragraph.clear();
    } else {
      paragraph += line + "\n";
    }
  }
  return blocks;
}

std::set<std::string> ExamplesNamedInDocs() {
  std::set<std::string> names;
  for (const fs::path& doc : DocFiles()) {
    for (const std::string& name : ExamplesNamedIn(ReadFile(doc))) {
      names.insert(name);
    }
  }
  return names;
}

// What the docs state for each rules file they show.
struct RulesExample {
  std::string file;
  int load;                 // Load's result
  std::size_t byS3DType;    // rules filed in the S3DType map
  std::size_t byComponent;  // rules filed in the ComponentClass map
  std::vector<std::string> warnings;
};
void PrintTo(const RulesExample& example, std::ostream* os) {
  *os << example.file;
}

const std::vector<RulesExample> kRulesExamples = {
    {"examples/Filter/Advanced_Merge.xml", 6, 3, 3, {}},
    {"examples/rules/duplicate_key.xml",
     2,
     1,
     0,
     {"This s3DType is already given previously. It is not added."}},
    {"examples/rules/skipped.xml", 2, 0, 1, {}},
    {"examples/rules/wrapped.xml", 1, 1, 0, {}},
    {"examples/rules/malformed.xml", -1, 0, 0, {}},
    {"examples/rules/external_entity.xml", -1, 0, 0, {}},
    {"examples/rules/entity_bomb.xml", -1, 0, 0, {}},
};

// Example files checked by a case of this suite other than the rules table, or by another
// suite that runs the program built from them.
const std::set<std::string> kOtherExamples = {
    "examples/Ini/XmPlant.ini",         // SampleHomeSwitchesMergingOn
    "examples/Advanced_Merge.xsd",      // rules_schema_test validates the examples with it
    "examples/host/minimal_host.cpp",   // MinimalHost
    "examples/host/CMakeLists.txt",     // CI builds the minimal host with it, installed
    "examples/model/SamplePlant.xml",   // xmplant_demo_test translates it
    "examples/checker/.xmplant-rules",  // read by the console block's check of its folder
};

TEST(DocsExamplesTest, EveryCodeBlockIsPartOfTheExampleItNames) {
  std::size_t blocks = 0;
  for (const fs::path& doc : DocFiles()) {
    for (const CodeBlock& block : CodeBlocks(doc)) {
      SCOPED_TRACE(block.where);
      if (block.language == "sh" || block.language == "console") {
        continue;  // a command to type (a console block's is run below), not an example file
      }
      ++blocks;
      ASSERT_FALSE(block.file.empty()) << "the paragraph before the block names no examples/ file";
      const std::string example = ReadFile(kSourceDir / block.file);
      ASSERT_FALSE(example.empty()) << block.file << " is missing or empty";
      EXPECT_NE(example.find(block.text), std::string::npos)
          << "the block is not a verbatim part of " << block.file << ":\n"
          << block.text;
    }
  }
  EXPECT_GT(blocks, 0u) << "no example blocks found in docs/";
}

// The functions that `text` (an example file) defines at its top level: "TYPE NAME(...) {".
std::set<std::string> FunctionsDefinedIn(const std::string& text) {
  static const std::regex definition(R"(^[A-Za-z_][\w:<>]*[ &*]+(\w+)\([^;]*\) (const )?\{$)");
  std::set<std::string> names;
  std::istringstream lines(text);
  std::smatch match;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_match(line, match, definition)) {
      names.insert(match[1]);
    }
  }
  return names;
}

// A C++ block of docs/ that calls a function of its example shows that function in some block
// too (or a reader meets a name that no page explains); the host's own API and the standard
// library are not the example's and are not asked for. The README's outline of the minimal
// host's main() calls its helpers by name only, pointing at the file.
TEST(DocsExamplesTest, EveryExampleFunctionABlockCallsIsShown) {
  std::vector<CodeBlock> blocks;
  for (const fs::path& doc : DocFiles()) {
    for (CodeBlock& block : CodeBlocks(doc)) {
      if (block.language == "cpp" && !block.file.empty() &&
          doc.parent_path().filename() == "docs") {
        blocks.push_back(std::move(block));
      }
    }
  }
  std::set<std::pair<std::string, std::string>> shown;  // example file, function
  for (const CodeBlock& block : blocks) {
    for (const std::string& name : FunctionsDefinedIn(block.text)) {
      shown.emplace(block.file, name);
    }
  }
  for (const CodeBlock& block : blocks) {
    SCOPED_TRACE(block.where);
    for (const std::string& name : FunctionsDefinedIn(ReadFile(kSourceDir / block.file))) {
      if (std::regex_search(block.text, std::regex("\\b" + name + "\\("))) {
        EXPECT_EQ(shown.count({block.file, name}), 1u)
            << name << " of " << block.file << " is called but shown in no block";
      }
    }
  }
}

// A console block: "$ [NAME=VALUE ...] PROGRAM ARGUMENTS" (xmplant-rules or xmplant-demo), then
// what the program prints.
struct ConsoleRun {
  std::string name;  // doc and line, as a test name
  std::vector<std::pair<std::string, std::string>> environment;
  std::vector<std::string> arguments;
  std::string output;
};
void PrintTo(const ConsoleRun& run, std::ostream* os) {
  *os << run.name;
}

std::vector<ConsoleRun> ConsoleRuns() {
  std::vector<ConsoleRun> runs;
  for (const fs::path& doc : DocFiles()) {
    for (const CodeBlock& block : CodeBlocks(doc)) {
      if (block.language != "console") {
        continue;
      }
      ConsoleRun run{block.where, {}, {}, ""};
      std::istringstream lines(block.text);
      std::string command;
      std::getline(lines, command);
      std::istringstream words(command);
      std::string word;
      words >> word;  // the prompt
      while (words >> word) {
        if (run.arguments.empty() && word.find('=') != std::string::npos) {
          run.environment.emplace_back(word.substr(0, word.find('=')),
                                       word.substr(word.find('=') + 1));
        } else {
          run.arguments.push_back(word);
        }
      }
      run.output = block.text.substr(command.size() + 1);
      runs.push_back(run);
    }
  }
  return runs;
}

// The example files that the console blocks run the checker on, as "examples/...".
std::set<std::string> ExamplesRunInConsoleBlocks() {
  std::set<std::string> names;
  for (const ConsoleRun& run : ConsoleRuns()) {
    for (const std::string& argument : run.arguments) {
      if (fs::is_regular_file(fs::path(kExamples) / argument)) {
        names.insert("examples/" + argument);
      }
    }
  }
  return names;
}

class DocumentedConsoleOutput : public ::testing::TestWithParam<ConsoleRun> {
 protected:
  void SetUp() override { fs::current_path(kExamples); }
  void TearDown() override { fs::current_path(before_); }

 private:
  const fs::path before_ = fs::current_path();
  kolv_test::ScopedEnv override_{"XMpLantHomeOVERRIDE", std::nullopt};
  kolv_test::ScopedEnv installPath_{"QABInstallPath", std::nullopt};
};

// The programs a console block may run, by the name the docs give them.
const std::map<std::string, std::string> kPrograms = {{"xmplant-rules", XMPLANT_RULES},
                                                      {"xmplant-demo", XMPLANT_DEMO}};

TEST_P(DocumentedConsoleOutput, IsWhatTheProgramPrints) {
  const ConsoleRun& c = GetParam();
  ASSERT_FALSE(c.arguments.empty()) << "no command in the block";
  const auto program = kPrograms.find(c.arguments.front());
  ASSERT_NE(program, kPrograms.end()) << c.arguments.front() << " is no program of the docs";
  for (const auto& [name, value] : c.environment) {
    kolv_test::SetEnv(name.c_str(), value);
  }
  std::string arguments;
  for (std::size_t i = 1; i < c.arguments.size(); ++i) {
    arguments += " " + kolv_test::Quote(c.arguments[i]);
  }
  EXPECT_EQ(
      kolv_test::WithSlashSeparators(kolv_test::RunProgram(program->second, arguments).output),
      c.output);
}

INSTANTIATE_TEST_SUITE_P(Docs, DocumentedConsoleOutput, ::testing::ValuesIn(ConsoleRuns()),
                         kolv_test::CaseNameOfRow());

TEST(DocsExamplesTest, EveryExampleTheDocsNameIsCheckedHere) {
  std::set<std::string> checked(kOtherExamples);
  for (const RulesExample& example : kRulesExamples) {
    checked.insert(example.file);
  }
  for (const std::string& example : ExamplesRunInConsoleBlocks()) {
    checked.insert(example);
  }
  const std::set<std::string> named = ExamplesNamedInDocs();
  EXPECT_FALSE(named.empty());
  for (const std::string& name : named) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs::is_regular_file(kSourceDir / name)) << "named in docs/ but missing";
    EXPECT_EQ(checked.count(name), 1u) << "named in docs/ but no test loads it";
  }
}

class RulesExampleLoad : public ::testing::TestWithParam<RulesExample> {};

TEST_P(RulesExampleLoad, LoadsAsTheDocsSay) {
  const RulesExample& example = GetParam();
  hostrules::RuleSet rules;
  std::ostringstream refusal;
  hostrules::LoadOutcome outcome = HostLoad(rules, (kSourceDir / example.file).string(), refusal);
  outcome.parserReport = refusal.str();
  EXPECT_EQ(outcome.result, example.load);
  EXPECT_EQ(rules.Count(MapKind::S3DType), example.byS3DType);
  EXPECT_EQ(rules.Count(MapKind::ComponentClass), example.byComponent);
  EXPECT_EQ(outcome.warnings, example.warnings);
  EXPECT_EQ(outcome.result < 0, !outcome.parserReport.empty()) << outcome.parserReport;
}

// Each row is named after its file: "examples/rules/duplicate_key.xml" ->
// "ExamplesRulesDuplicateKeyXml".
INSTANTIATE_TEST_SUITE_P(Docs, RulesExampleLoad, ::testing::ValuesIn(kRulesExamples),
                         [](const ::testing::TestParamInfo<RulesExample>& info) {
                           return kolv_test::CaseName(info.param.file);
                         });

TEST(DocsExamplesTest, SkippedRulesAreSkippedForTheReasonsGiven) {
  hostrules::RuleSet rules;
  HostLoad(rules, kExamples + "/rules/skipped.xml", std::cout);
  const KOLVAdvMerge* valve = rules.Find(MapKind::ComponentClass, "Valve");
  ASSERT_NE(valve, nullptr);
  EXPECT_EQ(valve->GetOperation(), KOLVAdvMerge::OP_COLLAPSE);
  EXPECT_TRUE(valve->GetExclusion().empty()) << "a collapse rule takes no exclusions";
  EXPECT_EQ(rules.Find(MapKind::ComponentClass, "Tee"), nullptr);
  EXPECT_EQ(rules.Find(MapKind::S3DType, "Pipe"), nullptr);
}

TEST(DocsExamplesTest, SampleHomeSwitchesMergingOn) {
  kolv_test::ScopedEnv home("XMpLantHomeOVERRIDE", kExamples);
  kolv_test::ScopedEnv installPath("QABInstallPath", std::nullopt);
  std::string rulesFile;
  EXPECT_EQ(KOLVAdvMergeInitialize(rulesFile), 1);
  EXPECT_EQ(rulesFile,
            kExamples + kSeparator + kSeparator + "Filter" + kSeparator + "Advanced_Merge.xml");
}

// The minimal host in three environments: what it says of the merge switch, then the rules and
// the figures.
struct MinimalHostRun {
  std::string name;
  std::optional<std::string> override;  // XMpLantHomeOVERRIDE; QABInstallPath is unset
  std::string merging;                  // the lines up to the figures
};
void PrintTo(const MinimalHostRun& run, std::ostream* os) {
  *os << run.name;
}

const std::vector<MinimalHostRun> kMinimalHostRuns = {
    {"SampleHome", kExamples,
     "advanced merging is on: rules file " + kExamples + kSeparator + kSeparator + "Filter" +
         kSeparator +
         "Advanced_Merge.xml\n"
         "rules made 6, filed 3 by S3DType and 3 by ComponentClass\n"
         "S3DType Grating: discard\n"
         "S3DType HandWheel: collapse\n"
         "S3DType Pipe: merge\n"
         "ComponentClass Handrail: merge\n"
         "ComponentClass Nozzle: collapse\n"
         "ComponentClass PipeSupport: discard\n"},
    {"NoHome", std::nullopt,
     "advanced merging is off: no XMpLant home, neither XMpLantHomeOVERRIDE nor QABInstallPath "
     "is set\n"
     "  (xmplant-rules, run without a file in the same environment, says why)\n"
     "rules made 0, filed 0 by S3DType and 0 by ComponentClass\n"},
    {"MissingHome", "no-such-home",
     "advanced merging is off: XMpLantHomeOVERRIDE is \"no-such-home\", QABInstallPath is not "
     "set\n"
     "  (xmplant-rules, run without a file in the same environment, says why)\n"
     "rules made 0, filed 0 by S3DType and 0 by ComponentClass\n"},
};

class MinimalHost : public ::testing::TestWithParam<MinimalHostRun> {};

TEST_P(MinimalHost, RunsAsDescribed) {
  const MinimalHostRun& c = GetParam();
  kolv_test::ScopedEnv home("XMpLantHomeOVERRIDE", c.override);
  kolv_test::ScopedEnv installPath("QABInstallPath", std::nullopt);
  const kolv_test::ProgramRun run = kolv_test::RunProgram(XMPLANT_MINIMAL_HOST);
  EXPECT_EQ(run.status, 0) << run.output;
  ASSERT_EQ(run.output.substr(0, c.merging.size()), c.merging) << run.output;
  const std::regex figures(
      "untyped read 0, created 0, discarded 0; products 0, instances 0, geometry 3\n"
      "created Elbow: 1\n"
      "created Pipe: 2\n"
      "failed X-1: no ComponentClass\n"
      "source file , type XMpLant to 3D model, took [0-9.e-]+ s\n");
  EXPECT_TRUE(std::regex_match(run.output.substr(c.merging.size()), figures)) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Docs, MinimalHost, ::testing::ValuesIn(kMinimalHostRuns),
                         kolv_test::CaseNameOfRow());

}  // namespace
