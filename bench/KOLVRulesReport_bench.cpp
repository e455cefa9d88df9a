// The checker's report on a rules file whose one Action is long (a misspelt word or a pasted
// blob): the load with the report against the same load without one. The did-you-mean looks
// only at words of a bounded length and the quote of the value is cut short, so the report
// adds a constant, not a cost that grows with the value; before, a 30 MB Action took seconds.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "KOLVAdvMerge.h"
#include "KOLVAdvMergeReporter.h"
#include "KOLVRulesLoad.h"

namespace {

// Counts the findings, so that the report is composed and then dropped.
class CountingReporter : public KOLVAdvMergeReporter {
 public:
  void Report(const KOLVAdvMergeFinding&) override { ++findings; }
  std::size_t findings = 0;
};

std::string FileWithAction(std::size_t bytes) {
  return "<MergeSet><Merge><Operation Action=\"M" + std::string(bytes, 'x') +
         "\"/><Selection S3DType=\"Pipe\"/></Merge></MergeSet>";
}

void Load(benchmark::State& state, bool reported) {
  const std::string file = FileWithAction(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    KOLVAdvMergeRuleMap s3dType, componentClass;
    CountingReporter reporter;
    const KOLVRulesLoad load(s3dType, componentClass, reported ? &reporter : nullptr);
    benchmark::DoNotOptimize(load.FromBytes(file.data(), file.size(), "long.xml").count);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

void BM_LoadLongAction(benchmark::State& state) {
  Load(state, false);
}
void BM_ReportLongAction(benchmark::State& state) {
  Load(state, true);
}

void Sizes(benchmark::internal::Benchmark* bench) {
  bench->Arg(1 << 10)->Arg(1 << 20)->Arg(8 << 20)->Arg(30 << 20)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_LoadLongAction)->Apply(Sizes);
BENCHMARK(BM_ReportLongAction)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
