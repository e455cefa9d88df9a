// Test fixture of the merge switch's suites: XMpLant homes built under a temporary root that
// it owns, with the environment's two variables unset for each test and given their old values
// back after it, and the host's call with the outcome it must have.
#ifndef KOLV_TESTS_SUPPORT_MERGE_SWITCH_TEST_H
#define KOLV_TESTS_SUPPORT_MERGE_SWITCH_TEST_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "KOLVAdvMergeInitialize.h"
#include "TestEnvironment.h"

namespace kolv_test {

// Homes under a temporary root; both variables start unset and get their old values back.
class MergeSwitchTest : public ::testing::Test {
 protected:
  static constexpr char kOverrideVariable[] = "XMpLantHomeOVERRIDE";
  static constexpr char kInstallPathVariable[] = "QABInstallPath";
  // What the caller's string holds before each call; a result of 0 must leave it so.
  static constexpr char kCallerText[] = "caller's text";

  struct Outcome {
    int result;
    std::string rulesFilePath;
  };

  // The path written with "/" as separator, in the platform's own separator.
  static std::string Native(std::string path) {
#if defined(_WIN32)
    for (char& c : path) {
      if (c == '/') {
        c = '\\';
      }
    }
#endif
    return path;
  }

  // The path the switch reports for a rules file of the home.
  static std::string Reported(const std::string& home, const std::string& file) {
    return home + Native("/Filter/") + file;
  }

  // A new, empty directory under the temporary root.
  std::string NewDirectory(const std::string& name) {
    const std::filesystem::path dir = root_ / (name + std::to_string(++directories_));
    std::filesystem::create_directories(dir);
    return dir.string();
  }

  // A new installation directory whose XMpLant home exists; returns the installation directory.
  std::string NewInstall() {
    const std::string install = NewDirectory("install");
    std::filesystem::create_directories(HomeOf(install));
    return install;
  }

  static std::string HomeOf(const std::string& install) {
    return install + Native("/resources/XMpLant/");
  }

  // A new home that QABInstallPath names (alone); returns the home, ending with "/".
  std::string NewInstalledHome() {
    const std::string install = NewInstall();
    kolv_test::SetEnv(kInstallPathVariable, install);
    return HomeOf(install);
  }

  static void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static void WriteIni(const std::string& home, const std::string& text) {
    WriteFile(home + "Ini/XmPlant.ini", text);
  }
  static void WriteDefaultRules(const std::string& home) {
    WriteFile(home + "Filter/Advanced_Merge.xml", "<AdvancedMerge/>\n");
  }

  static Outcome Run() {
    std::string rulesFilePath = kCallerText;
    const int result = KOLVAdvMergeInitialize(rulesFilePath);
    return {result, rulesFilePath};
  }

  // Runs the switch and checks the outcome: on when expectedPath is given, else off with the
  // caller's string untouched.
  static void ExpectOutcome(const std::optional<std::string>& expectedPath) {
    const Outcome outcome = Run();
    if (expectedPath) {
      EXPECT_EQ(outcome.result, 1);
      EXPECT_EQ(outcome.rulesFilePath, *expectedPath);
    } else {
      EXPECT_EQ(outcome.result, 0);
      EXPECT_EQ(outcome.rulesFilePath, kCallerText);
    }
  }

 private:
  kolv_test::ScopedEnv override_{kOverrideVariable, std::nullopt};
  kolv_test::ScopedEnv installPath_{kInstallPathVariable, std::nullopt};
  kolv_test::TemporaryDirectory directory_{"merge-switch"};
  const std::filesystem::path& root_ = directory_.path();
  int directories_ = 0;
};

}  // namespace kolv_test

#endif
