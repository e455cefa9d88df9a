// What the benchmarks of rules and models share: a console reporter that keeps each
// benchmark's median time (CPU time, or wall time where reading a file is part of the cost)
// and counters,
// for the ratios a program prints after its run; the printing of such a ratio; and a main body
// that runs the repetitions of all benchmarks in random order. Single-threaded, like a run.
#ifndef KOLV_BENCH_MEDIAN_REPORTER_H
#define KOLV_BENCH_MEDIAN_REPORTER_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kolv_bench {

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  enum class Clock { kCpu, kWall };

  explicit MedianReporter(Clock clock = Clock::kCpu) : clock_(clock) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred && run.run_type == Run::RT_Aggregate &&
          run.aggregate_name == "median") {
        seconds_[run.benchmark_name()] =
            clock_ == Clock::kCpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
        counters_[run.benchmark_name()] = run.counters;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The median of the benchmark whose name starts with `prefix` ("BM_Load/1000/"); 0 when it
  // did not run.
  double Time(const std::string& prefix) const {
    const double* seconds = Find(seconds_, prefix);
    return seconds ? *seconds : 0;
  }

  // The median of the benchmark's counter `name`; 0 when it did not run or has no such counter.
  double Counter(const std::string& prefix, const std::string& name) const {
    const benchmark::UserCounters* counters = Find(counters_, prefix);
    const auto counter =
        counters ? counters->find(name) : benchmark::UserCounters::const_iterator{};
    return counters && counter != counters->end() ? counter->second.value : 0;
  }

 private:
  // The value filed under the first name that starts with `prefix`, or null.
  template <typename Value>
  static const Value* Find(const std::map<std::string, Value>& byName, const std::string& prefix) {
    for (const auto& [name, value] : byName) {
      if (name.rfind(prefix, 0) == 0) {
        return &value;
      }
    }
    return nullptr;
  }

  const Clock clock_;
  std::map<std::string, double> seconds_;
  std::map<std::string, benchmark::UserCounters> counters_;
};

// Prints "what" and a / b in columns of `width`, when both ran.
inline void PrintRatio(const std::string& what, double a, double b, int width = 28) {
  if (a > 0 && b > 0) {
    std::printf("%-*s %.3f\n", width, what.c_str(), a / b);
  }
}

// Runs the benchmarks with `reporter`. The repetitions of all benchmarks are run in random
// order, so that a change of load on the machine meets every benchmark alike; a flag given on
// the command line wins.
inline void RunInterleaved(int argc, char** argv, MedianReporter& reporter) {
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}

}  // namespace kolv_bench

#endif
