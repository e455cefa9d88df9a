// What the rules benchmarks share: a console reporter that keeps each benchmark's median CPU
// time, for the ratios a program prints after its run, and a main body that runs the
// repetitions of all benchmarks in random order. Single-threaded, like a benchmark run.
#ifndef KOLV_BENCH_MEDIAN_REPORTER_H
#define KOLV_BENCH_MEDIAN_REPORTER_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace kolv_bench {

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred && run.run_type == Run::RT_Aggregate &&
          run.aggregate_name == "median") {
        seconds_[run.benchmark_name()] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The median of the benchmark whose name starts with `prefix` ("BM_Load/1000/"); 0 when it
  // did not run.
  double Time(const std::string& prefix) const {
    for (const auto& [key, value] : seconds_) {
      if (key.rfind(prefix, 0) == 0) {
        return value;
      }
    }
    return 0;
  }

 private:
  std::map<std::string, double> seconds_;
};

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
