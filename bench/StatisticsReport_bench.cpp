// The demo's JSON document on stores of many distinct classes, against reading the same store
// into a report, which every output of the demo pays first:
//   Report/<classes>  StatisticsReport made from the store (its tallies read and copied)
//   ToJson/<classes>  that report's JSON document
// The store has <classes> distinct classes, each read and created once. Both rows grow
// linearly with the classes when the document is built in linear time: compare ToJson /
// Report across the sizes of one run (the ratio stays flat), and the fitted complexity.
#include <benchmark/benchmark.h>

#include <string>

#include "KOLVObjectInfoData.h"
#include "KOLVString.h"
#include "StatisticsJson.h"
#include "StatisticsReport.h"

namespace {

// A store as a translation of `classes` distinct classes leaves it.
void Fill(KOLVObjectInfoData& data, benchmark::IterationCount classes) {
  for (benchmark::IterationCount i = 0; i < classes; ++i) {
    const std::string type = "PlantItemClass" + std::to_string(i);
    data.IncrementReadMap(KOLVString(type.c_str(), "UTF-8"));
    data.IncrementCreateMap(KOLVString(type.c_str(), "UTF-8"));
  }
}

void Report(benchmark::State& state) {
  KOLVObjectInfoData data;
  Fill(data, state.range(0));
  for (auto _ : state) {
    StatisticsReport report(data);
    benchmark::DoNotOptimize(report);
  }
  state.SetComplexityN(state.range(0));
}

void ToJson(benchmark::State& state) {
  KOLVObjectInfoData data;
  Fill(data, state.range(0));
  const StatisticsReport report(data);
  for (auto _ : state) {
    benchmark::DoNotOptimize(StatisticsJson(report).Document());
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK(Report)
    ->RangeMultiplier(4)
    ->Range(1250, 80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(ToJson)
    ->RangeMultiplier(4)
    ->Range(1250, 80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
