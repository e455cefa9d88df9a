// The merge switch called from eight threads at once. For each kind of home the environment
// is set once, a single call gives the expected outcome, and then every thread calls the
// switch many times while nobody touches the environment or the files: every call must give
// that same outcome. CI also runs this suite under ThreadSanitizer, which must stay silent.
#include "KOLVAdvMergeInitialize.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

constexpr int kThreads = 8;
constexpr int kCallsPerThread = 200;
constexpr char kCallerText[] = "caller's text";
#if defined(_WIN32)
constexpr char kSeparator[] = "\\";
#else
constexpr char kSeparator[] = "/";
#endif

// home + separator + "Filter" + separator + file: the doubled separator hosts receive.
std::string Reported(const fs::path& home, const std::string& file) {
  return home.string() + kSeparator + kSeparator + "Filter" + kSeparator + file;
}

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
  // Both variables start unset and get their old values back after the test.
  kolv_test::ScopedEnv override_{"XMpLantHomeOVERRIDE", std::nullopt};
  kolv_test::ScopedEnv installPath_{"QABInstallPath", std::nullopt};
  kolv_test::TemporaryDirectory directory_{"merge-switch-threads"};
  const fs::path& root_ = directory_.path();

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
};

TEST_F(MergeSwitchThreads, OverrideHomeWithIniFile) {
  const fs::path home = root_ / "home";
  WriteFile(home / "Ini" / "XmPlant.ini", "[general]\r\nX=1\r\n[filter]\r\nMerge=Rules.xml\r\n");
  kolv_test::SetEnv("XMpLantHomeOVERRIDE", home.string());
  ExpectConcurrentCallsAgree({1, Reported(home, "Rules.xml")});
}

TEST_F(MergeSwitchThreads, InstallPathListWithDefaultRulesFile) {
  // The empty entry names the home at the root of the file system, tried before "second".
  if (kolv_test::RootHomeExists()) {
    GTEST_SKIP() << "the root's resources/XMpLant exists";
  }
  const fs::path home = root_ / "second" / "resources" / "XMpLant";
  WriteFile(home / "Filter" / "Advanced_Merge.xml", "<MergeSet/>");
  const std::string list = (root_ / "missing").string() + ";;" + (root_ / "second").string();
  kolv_test::SetEnv("QABInstallPath", list);
  ExpectConcurrentCallsAgree({1, Reported(home, "Advanced_Merge.xml")});
}

TEST_F(MergeSwitchThreads, IniFileWithoutKeyLeavesTheCallersText) {
  const fs::path home = root_ / "home";
  WriteFile(home / "Ini" / "XmPlant.ini", "[filter]\nmerge=lower.xml\n[other]\nMerge=x.xml\n");
  WriteFile(home / "Filter" / "Advanced_Merge.xml", "<MergeSet/>");
  kolv_test::SetEnv("XMpLantHomeOVERRIDE", home.string());
  ExpectConcurrentCallsAgree({0, kCallerText});
}

TEST_F(MergeSwitchThreads, NoHomeLeavesTheCallersText) {
  kolv_test::SetEnv("XMpLantHomeOVERRIDE", (root_ / "missing").string());
  kolv_test::SetEnv("QABInstallPath", root_.string());
  ExpectConcurrentCallsAgree({0, kCallerText});
}

}  // namespace
