// The merge switch called from eight threads at once. For each kind of home the environment
// is set once, a single call gives the expected outcome, and then every thread calls the
// switch many times while nobody touches the environment or the files: every call must give
// that same outcome. CI also runs this suite under ThreadSanitizer, which must stay silent.
#include "KOLVAdvMergeInitialize.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kThreads = 8;
constexpr int kCallsPerThread = 200;
constexpr char kCallerText[] = "caller's text";

struct Outcome {
  int result;
  std::string rulesFilePath;
  bool operator==(const Outcome& other) const {
    return result == other.result && rulesFilePath == other.rulesFilePath;
  }
};

Outcome CallSwitch() {
  Outcome outcome{0, kCallerText};
  outcome.result = KOLVAdvMergeInitialize(outcome.rulesFilePath);
  return outcome;
}

// How many of kThreads x kCallsPerThread concurrent calls differ from `expected`. The threads
// wait for each other before their first call, so the calls overlap.
int CountDifferingConcurrentCalls(const Outcome& expected) {
  std::atomic<int> waiting{kThreads};
  std::atomic<int> differing{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0)
        std::this_thread::yield();
      for (int call = 0; call < kCallsPerThread; ++call) {
        if (!(CallSwitch() == expected))
          differing.fetch_add(1);
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  return differing.load();
}

class MergeSwitchThreads : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "merge-switch-threads-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    unsetenv("XMpLantHomeOVERRIDE");
    unsetenv("QABInstallPath");
  }
  void TearDown() override {
    unsetenv("XMpLantHomeOVERRIDE");
    unsetenv("QABInstallPath");
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

  // Sets the environment (before any thread starts), checks one call against `expected`,
  // then the concurrent calls against the same.
  void ExpectConcurrentCallsAgree(const Outcome& expected) {
    ASSERT_EQ(CallSwitch(), expected) << expected.rulesFilePath;
    EXPECT_EQ(CountDifferingConcurrentCalls(expected), 0) << expected.rulesFilePath;
  }

  fs::path root_;
};

TEST_F(MergeSwitchThreads, OverrideHomeWithIniFile) {
  const fs::path home = root_ / "home";
  WriteFile(home / "Ini" / "XmPlant.ini", "[general]\r\nX=1\r\n[filter]\r\nMerge=Rules.xml\r\n");
  setenv("XMpLantHomeOVERRIDE", home.c_str(), 1);
  ExpectConcurrentCallsAgree({1, home.string() + "//Filter/Rules.xml"});
}

TEST_F(MergeSwitchThreads, InstallPathListWithDefaultRulesFile) {
  const fs::path home = root_ / "second" / "resources" / "XMpLant";
  WriteFile(home / "Filter" / "Advanced_Merge.xml", "<MergeSet/>");
  const std::string list = (root_ / "missing").string() + ";;" + (root_ / "second").string();
  setenv("QABInstallPath", list.c_str(), 1);
  ExpectConcurrentCallsAgree({1, home.string() + "//Filter/Advanced_Merge.xml"});
}

TEST_F(MergeSwitchThreads, IniFileWithoutKeyLeavesTheCallersText) {
  const fs::path home = root_ / "home";
  WriteFile(home / "Ini" / "XmPlant.ini", "[filter]\nmerge=lower.xml\n[other]\nMerge=x.xml\n");
  WriteFile(home / "Filter" / "Advanced_Merge.xml", "<MergeSet/>");
  setenv("XMpLantHomeOVERRIDE", home.c_str(), 1);
  ExpectConcurrentCallsAgree({0, kCallerText});
}

TEST_F(MergeSwitchThreads, NoHomeLeavesTheCallersText) {
  setenv("XMpLantHomeOVERRIDE", (root_ / "missing").c_str(), 1);
  setenv("QABInstallPath", root_.c_str(), 1);
  ExpectConcurrentCallsAgree({0, kCallerText});
}

}  // namespace
