// The checker's JSON documents laid out exactly as nlohmann lays out the same document
// (indented by two, `[]` and `{}` for empty ones, escapes and U+FFFD where it puts them): each
// document of a run, parsed and dumped again, gives its output byte for byte. Over a run of
// each shape: one rules file with findings and exclusions, bytes that are not UTF-8, several
// files (an array of documents), a file that cannot be opened, a trial on a model, the merge
// switch's document and an XmPlant.ini.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "CaseName.h"
#include "ProgramRun.h"
#include "TestEnvironment.h"

namespace {

using kolv_test::Quote;
using Json = nlohmann::ordered_json;

std::string Example(const std::string& path) {
  return Quote(std::string(KOLV_EXAMPLES_DIR) + "/" + path);
}

struct LayoutCase {
  const char* name;
  std::string arguments;
  bool mergeHome;  // XMpLantHomeOVERRIDE names the examples' home
};

class JsonLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(JsonLayout, IsTheDumpOfTheSameDocument) {
  const LayoutCase& c = GetParam();
  const kolv_test::ScopedEnv home(
      "XMpLantHomeOVERRIDE",
      c.mergeHome ? std::optional<std::string>(KOLV_EXAMPLES_DIR) : std::nullopt);
  const kolv_test::ScopedEnv installPath("QABInstallPath", std::nullopt);
  const kolv_test::ProgramRun run = kolv_test::RunProgram(XMPLANT_RULES, "--json " + c.arguments);
  ASSERT_FALSE(run.output.empty());
  const Json document = Json::parse(run.output);  // throws on bytes that are not UTF-8
  EXPECT_EQ(run.output, document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, JsonLayout,
    testing::Values(LayoutCase{"findings", Example("rules/skipped.xml"), false},
                    LayoutCase{"empty exclusion", Example("rules/empty_exclusion.xml"), false},
                    LayoutCase{"not UTF-8", Example("rules/not_utf8.xml"), false},
                    LayoutCase{"several files",
                               Example("rules/duplicate_key.xml") + " " +
                                   Example("rules/misfiled.xml") + " " +
                                   Example("Filter/Advanced_Merge.xml"),
                               false},
                    LayoutCase{"cannot be opened", Quote("no such rules file.xml"), false},
                    LayoutCase{"trial",
                               "--model " + Example("trial/PlantModel.xml") + " " +
                                   Example("trial/Advanced_Merge.xml"),
                               false},
                    LayoutCase{"merge switch", "", true},
                    LayoutCase{"ini", "--ini " + Example("Ini/XmPlant.ini"), false}),
    kolv_test::CaseNameOfRow());

}  // namespace
