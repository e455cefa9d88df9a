// The workers of a plant: each model's work runs once whatever the number of workers, the
// first failure stops them and comes back to the caller, and progress is counted and shown
// only where asked.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ModelProgress.h"
#include "ModelWorkers.h"
#include "TestEnvironment.h"

namespace {

TEST(ModelWorkers, EachModelIsWorkedOnceForAnyNumberOfWorkers) {
  for (const unsigned jobs : {1u, 2u, 7u, 64u}) {
    SCOPED_TRACE(jobs);
    std::vector<std::atomic<int>> calls(23);
    std::vector<std::thread::id> threads(calls.size());
    ModelWorkers::ForEach(
        calls.size(), jobs,
        [&](std::size_t i) {
          ++calls[i];
          threads[i] = std::this_thread::get_id();
        },
        nullptr);
    for (std::size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i], 1) << i;
    }
    if (jobs == 1) {  // one worker is the calling thread itself
      for (const std::thread::id& id : threads) {
        EXPECT_EQ(id, std::this_thread::get_id());
      }
    }
  }
}

TEST(ModelWorkers, NoModelsCallNothing) {
  bool called = false;
  ModelWorkers::ForEach(
      0, 4, [&](std::size_t) { called = true; }, nullptr);
  EXPECT_FALSE(called);
}

TEST(ModelWorkers, FirstFailureStopsTheWorkersAndReachesTheCaller) {
  for (const unsigned jobs : {1u, 4u}) {
    SCOPED_TRACE(jobs);
    std::atomic<std::size_t> started{0};
    EXPECT_THROW(ModelWorkers::ForEach(
                     1000, jobs,
                     [&](std::size_t i) {
                       ++started;
                       if (i == 3) {
                         throw std::runtime_error("model 3");
                       }
                       // Long enough that the failure is seen long before the end.
                       std::this_thread::sleep_for(std::chrono::milliseconds(1));
                     },
                     nullptr),
                 std::runtime_error);
    EXPECT_LT(started.load(), 1000u);  // the models after the failure were not all taken
  }
}

TEST(ModelWorkers, JobsAreANumberFromOne) {
  EXPECT_EQ(ModelWorkers::JobsNamed("1"), 1u);
  EXPECT_EQ(ModelWorkers::JobsNamed("48"), 48u);
  for (const char* text : {"", "0", "-2", "2x", " 2", "99999"}) {
    EXPECT_FALSE(ModelWorkers::JobsNamed(text)) << text;
  }
  EXPECT_GE(ModelWorkers::DefaultJobs(), 1u);
}

// Progress is written as "N/M models" on one line and cleared at the end; when not shown,
// nothing is written at all.
TEST(ModelProgress, ShowsEachModelDoneOnOneLineOnlyWhenShown) {
  kolv_test::TemporaryDirectory scratch{"model-progress"};
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown);
    const std::string path = (scratch.path() / (shown ? "shown" : "hidden")).string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    {
      ModelProgress progress(12, shown, out);
      ModelWorkers::ForEach(
          12, 3, [](std::size_t) {}, &progress);
    }
    std::fclose(out);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::string text;
    for (int c; (c = std::fgetc(in)) != EOF;) {
      text += static_cast<char>(c);
    }
    std::fclose(in);
    if (!shown) {
      EXPECT_EQ(text, "");
      continue;
    }
    for (int done = 1; done <= 12; ++done) {
      EXPECT_NE(text.find("\r" + std::to_string(done) + "/12 models"), std::string::npos) << done;
    }
    EXPECT_EQ(text.find('\n'), std::string::npos);
    const std::string cleared = "\r" + std::string(std::string("12/12 models").size(), ' ') + "\r";
    ASSERT_GE(text.size(), cleared.size());
    EXPECT_EQ(text.substr(text.size() - cleared.size()), cleared);
  }
}

}  // namespace
