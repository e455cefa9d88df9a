// Rules readers loading side by side on eight threads, each posting its duplicate-key
// warnings on the one bus while a listener counts them: every load files its rules, and
// every warning arrives once.
#include "KOLVAdvMergeReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "KOLCEvent.h"
#include "KOLCEventBus.h"
#include "KOLCEventListener.h"
#include "KOLVAdvMerge.h"
#include "KOLVFilePath.h"
#include "KOLVString.h"
#include "TestEnvironment.h"

namespace {

constexpr int kThreads = 8;
constexpr int kLoadsPerThread = 20;

// Counts the warnings posted, from any thread.
class WarningCounter : public KOLCEventListener {
 public:
  WarningCounter() { KOLCEventBus::GetEventBus().AddListener(this); }
  ~WarningCounter() override { KOLCEventBus::GetEventBus().RemoveListener(this); }
  void HandleEvent(KOLCEvent& event) override {
    if (event.IsA(const_cast<char*>("KOLVWarningEvent"))) {
      count.fetch_add(1, std::memory_order_relaxed);
    }
  }
  std::atomic<int> count{0};
};

void Free(KOLVAdvMergeRuleMap& map) {
  for (auto& entry : map) {
    delete entry.second;
  }
  map.clear();
}

constexpr int kDuplicates = 100;

// A rule, kDuplicates rules with its key and one other: kDuplicates warnings a load, posted
// while other threads load and post theirs.
std::string RulesWithDuplicates() {
  const std::string pipe =
      "<Merge><Operation Action=\"merge\"/><Selection S3DType=\"Pipe\"/></Merge>";
  std::string rules = "<MergeSet>" + pipe;
  for (int i = 0; i < kDuplicates; ++i) {
    rules += pipe;
  }
  return rules +
         "<Merge><Operation Action=\"discard\"/><Selection ComponentClass=\"Nozzle\"/></Merge>"
         "</MergeSet>";
}

TEST(ReadersThreads, LoadSideBySideAndPostEveryWarningOnce) {
  const kolv_test::TemporaryDirectory dir;
  const std::string path = (dir.path() / "Advanced_Merge.xml").string();
  std::ofstream(path, std::ios::binary) << RulesWithDuplicates();

  WarningCounter warnings;
  std::atomic<int> wrongLoads{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kLoadsPerThread; ++i) {
        KOLVAdvMergeRuleMap s3dType, componentClass;
        KOLVAdvMergeReader reader(s3dType, componentClass);
        if (reader.Load(KOLVFilePath(KOLVString(path.c_str(), "UTF-8"))) != kDuplicates + 2 ||
            s3dType.size() != 1 || componentClass.size() != 1) {
          wrongLoads.fetch_add(1);
        }
        Free(s3dType);
        Free(componentClass);
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(wrongLoads.load(), 0);
  EXPECT_EQ(warnings.count.load(), kThreads * kLoadsPerThread * kDuplicates);
}

}  // namespace
