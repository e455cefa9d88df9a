// The merge switch on Windows paths written out in full: homes and installations on drive D:,
// which the test run declares a scratch drive by setting KOLV_SCRATCH_DRIVE=D: (the Wine run
// maps D: to a temporary directory). The cases run with D:\ as the current directory, so that
// an empty entry of the installation list names D:\resources\XMpLant\.
#include "KOLVAdvMergeInitialize.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CaseName.h"
#include "TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

constexpr char kOverrideVariable[] = "XMpLantHomeOVERRIDE";
constexpr char kInstallPathVariable[] = "QABInstallPath";
constexpr char kCallerText[] = "caller's text";
// The top-level names the cases create on the drive, removed before and after each case.
const char* const kTopLevelNames[] = {"X", "A", "B", "Filter", "resources"};

struct File {
  const char* path;
  const char* text;
};

const File kIniX = {R"(D:\X\Ini\XmPlant.ini)", "[general]\r\nX=1\r\n[filter]\r\nMerge=R.xml\r\n"};
const File kRulesX = {R"(D:\X\Filter\Advanced_Merge.xml)", "<AdvancedMerge/>\r\n"};
const File kRulesA = {R"(D:\A\resources\XMpLant\Filter\Advanced_Merge.xml)",
                      "<AdvancedMerge/>\r\n"};
const File kRulesB = {R"(D:\B\resources\XMpLant\Filter\Advanced_Merge.xml)",
                      "<AdvancedMerge/>\r\n"};
const File kRulesRoot = {R"(D:\resources\XMpLant\Filter\Advanced_Merge.xml)",
                         "<AdvancedMerge/>\r\n"};
const File kRulesDrive = {R"(D:\Filter\Advanced_Merge.xml)", "<AdvancedMerge/>\r\n"};

struct Case {
  const char* name;
  std::optional<std::string> overrideValue;
  std::optional<std::string> installPath;
  std::vector<File> files;
  const char* expected;  // the reported path; nullptr: result 0, caller's text kept
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

const Case kCases[] = {
    // Home D:\X\ from D:\X, so the initialisation file is D:\X\Ini\XmPlant.ini.
    {"override without trailing backslash",
     R"(D:\X)",
     std::nullopt,
     {kIniX},
     R"(D:\X\\Filter\R.xml)"},
    // Home D:\X\\ from D:\X\, and the initialisation file D:\X\\Ini\XmPlant.ini.
    {"override with trailing backslash",
     R"(D:\X\)",
     std::nullopt,
     {kIniX},
     R"(D:\X\\\Filter\R.xml)"},
    {"override, default rules file",
     R"(D:\X)",
     std::nullopt,
     {kRulesX},
     R"(D:\X\\Filter\Advanced_Merge.xml)"},
    {"override naming the drive root",
     R"(D:\)",
     std::nullopt,
     {kRulesDrive},
     R"(D:\\\Filter\Advanced_Merge.xml)"},
    {"missing override does not fall back", R"(D:\Y)", R"(D:\B)", {kRulesB}, nullptr},
    {"only the second entry has a home",
     std::nullopt,
     R"(D:\A;D:\B)",
     {kRulesB},
     R"(D:\B\resources\XMpLant\\Filter\Advanced_Merge.xml)"},
    {"the first entry with a home wins",
     std::nullopt,
     R"(D:\A;D:\B)",
     {kRulesA, kRulesB},
     R"(D:\A\resources\XMpLant\\Filter\Advanced_Merge.xml)"},
    // The empty entry behind the trailing ";" names \resources\XMpLant\ on the current drive.
    {"trailing separator tries the current drive's root",
     std::nullopt,
     R"(D:\A;)",
     {kRulesRoot},
     R"(\resources\XMpLant\\Filter\Advanced_Merge.xml)"},
    {"trailing separator, nothing at the root", std::nullopt, R"(D:\A;)", {}, nullptr},
};

class MergeSwitchWindowsPathsTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (kolv_test::GetEnv("KOLV_SCRATCH_DRIVE") != "D:") {
      GTEST_SKIP() << "KOLV_SCRATCH_DRIVE=D: is not set: drive D: is not known to be scratch";
    }
    savedDirectory_ = fs::current_path();
    fs::current_path("D:\\");
    ClearDrive();
  }

  void TearDown() override {
    if (savedDirectory_) {
      ClearDrive();
      fs::current_path(*savedDirectory_);
    }
  }

  static void ClearDrive() {
    for (const char* name : kTopLevelNames) {
      fs::remove_all(fs::path("D:\\") / name);
    }
  }

  static void Write(const File& file) {
    const fs::path path(file.path);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << file.text;
  }

 private:
  kolv_test::ScopedEnv override_{kOverrideVariable, std::nullopt};
  kolv_test::ScopedEnv installPath_{kInstallPathVariable, std::nullopt};
  std::optional<fs::path> savedDirectory_;  // set once SetUp has moved to D:\ .
};

TEST_P(MergeSwitchWindowsPathsTest, ReportedPathOnDriveD) {
  const Case& c = GetParam();
  for (const File& file : c.files) {
    Write(file);
  }
  kolv_test::SetEnv(kOverrideVariable, c.overrideValue);
  kolv_test::SetEnv(kInstallPathVariable, c.installPath);

  std::string rulesFilePath = kCallerText;
  const int result = KOLVAdvMergeInitialize(rulesFilePath);
  EXPECT_EQ(result, c.expected ? 1 : 0);
  EXPECT_EQ(rulesFilePath, c.expected ? c.expected : kCallerText);
}

INSTANTIATE_TEST_SUITE_P(MergeSwitch, MergeSwitchWindowsPathsTest, ::testing::ValuesIn(kCases),
                         kolv_test::CaseNameOfRow());

}  // namespace
