// The examples of docs/ are files under examples/, so that the docs cannot drift: every code
// block of the docs must be a verbatim part of the example file it names, and every example
// file the docs name is loaded here with the outcome the docs state for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "HostRules.h"
#include "KOLVAdvMergeInitialize.h"
#include "ProgramRun.h"
#include "TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using hostrules::MapKind;

const fs::path kSourceDir = KOLV_SOURCE_DIR;
const std::string kExamples = (kSourceDir / "examples").string();

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<fs::path> DocFiles() {
  std::vector<fs::path> docs;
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

const std::regex kExampleName(R"(examples/[A-Za-z0-9_./-]+\.[A-Za-z]+)");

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
    "examples/Ini/XmPlant.ini",        // SampleHomeSwitchesMergingOn
    "examples/host/minimal_host.cpp",  // MinimalHostRunsAsDescribed
    "examples/host/CMakeLists.txt",    // CI builds the minimal host with it, installed
    "examples/model/SamplePlant.xml",  // xmplant_demo_test translates it
};

TEST(DocsExamplesTest, EveryCodeBlockIsPartOfTheExampleItNames) {
  std::size_t blocks = 0;
  for (const fs::path& doc : DocFiles()) {
    for (const CodeBlock& block : CodeBlocks(doc)) {
      SCOPED_TRACE(block.where);
      if (block.language == "sh") {
        continue;  // a command to type, not an example file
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

TEST(DocsExamplesTest, EveryExampleTheDocsNameIsCheckedHere) {
  std::set<std::string> checked(kOtherExamples);
  for (const RulesExample& example : kRulesExamples) {
    checked.insert(example.file);
  }
  const std::set<std::string> named = ExamplesNamedInDocs();
  EXPECT_FALSE(named.empty());
  for (const std::string& name : named) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs::is_regular_file(kSourceDir / name)) << "named in docs/ but missing";
    EXPECT_EQ(checked.count(name), 1u) << "named in docs/ but no test loads it";
  }
}

TEST(DocsExamplesTest, RulesExamplesLoadAsTheDocsSay) {
  for (const RulesExample& example : kRulesExamples) {
    SCOPED_TRACE(example.file);
    hostrules::RuleSet rules;
    const hostrules::LoadOutcome outcome = rules.Load((kSourceDir / example.file).string());
    EXPECT_EQ(outcome.result, example.load);
    EXPECT_EQ(rules.Count(MapKind::S3DType), example.byS3DType);
    EXPECT_EQ(rules.Count(MapKind::ComponentClass), example.byComponent);
    EXPECT_EQ(outcome.warnings, example.warnings);
    EXPECT_EQ(outcome.result < 0, !outcome.parserReport.empty()) << outcome.parserReport;
  }
}

TEST(DocsExamplesTest, SkippedRulesAreSkippedForTheReasonsGiven) {
  hostrules::RuleSet rules;
  rules.Load(kExamples + "/rules/skipped.xml");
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
  const std::string separator = (fs::path("a") / "b").string().substr(1, 1);
  EXPECT_EQ(rulesFile,
            kExamples + separator + separator + "Filter" + separator + "Advanced_Merge.xml");
}

TEST(DocsExamplesTest, MinimalHostRunsAsDescribed) {
  kolv_test::ScopedEnv home("XMpLantHomeOVERRIDE", kExamples);
  kolv_test::ScopedEnv installPath("QABInstallPath", std::nullopt);
  const kolv_test::ProgramRun run = kolv_test::RunProgram(XMPLANT_MINIMAL_HOST);
  EXPECT_EQ(run.status, 0) << run.output;
  const std::regex expected(
      "rules made 6, filed 3 by S3DType and 3 by ComponentClass\n"
      "untyped read 0, created 0, discarded 0; products 0, instances 0, geometry 3\n"
      "created Elbow: 1\n"
      "created Pipe: 2\n"
      "source file , type XMpLant to 3D model, took [0-9.e-]+ s\n");
  EXPECT_TRUE(std::regex_match(run.output, expected)) << run.output;
}

}  // namespace
