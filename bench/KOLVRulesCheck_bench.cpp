// What the checker pays over Load: the load with a reporter that keeps every report, sorted
// into the file's order as xmplant-rules sorts them, against the host's Load of the same file,
// for files of 1,000 to 16,000 rules in three layouts (indented, compact, one line). After the
// run, the program prints the check over Load per layout and size, which stays near 1 (at
// most 1.5) when the check grows as Load does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "GeneratedRulesDirectory.h"
#include "GeneratedRulesFiles.h"
#include "KOLVAdvMerge.h"
#include "KOLVAdvMergeObserver.h"
#include "KOLVAdvMergeReader.h"
#include "KOLVFilePath.h"
#include "KOLVRulesLoad.h"
#include "KOLVString.h"
#include "KOLVXercesInit.h"
#include "MedianReporter.h"

namespace {

using kolv_generated::Layout;

// Up to about the largest file the size limit lets through (16,000 rules indented: 1.9 MB).
constexpr int kSizes[] = {1000, 4000, 16000};
constexpr Layout kLayouts[] = {Layout::kIndented, Layout::kCompact, Layout::kOneLine};
const char* const kLayoutNames[] = {"indented", "compact", "one-line"};

using kolv_bench::DeleteRules;

const kolv_bench::GeneratedRulesDirectory& Files() {
  static const kolv_bench::GeneratedRulesDirectory files("kolv-check-bench", kSizes, kLayouts);
  return files;
}

// Keeps every report, as the checker's collector does.
class Collector : public KOLVAdvMergeObserver {
 public:
  void Report(const KOLVAdvMergeFinding& finding) override { reports.push_back(finding); }
  std::vector<KOLVAdvMergeFinding> reports;
};

// The checker's load: with a reporter, then its reports in the file's order.
int Check(const KOLVFilePath& path, KOLVAdvMergeRuleMap& s3dType,
          KOLVAdvMergeRuleMap& componentClass) {
  Collector collector;
  const int made = KOLVRulesLoad(s3dType, componentClass, &collector).FromFile(path).count;
  std::stable_sort(collector.reports.begin(), collector.reports.end(),
                   [](const KOLVAdvMergeFinding& a, const KOLVAdvMergeFinding& b) {
                     return a.line != b.line ? a.line < b.line : a.column < b.column;
                   });
  benchmark::DoNotOptimize(collector.reports.data());
  return made;
}

int HostLoad(const KOLVFilePath& path, KOLVAdvMergeRuleMap& s3dType,
             KOLVAdvMergeRuleMap& componentClass) {
  return KOLVAdvMergeReader(s3dType, componentClass).Load(path);
}

template <int (*load)(const KOLVFilePath&, KOLVAdvMergeRuleMap&, KOLVAdvMergeRuleMap&)>
void BM_Run(benchmark::State& state) {
  const Layout layout = static_cast<Layout>(state.range(0));
  const int size = static_cast<int>(state.range(1));
  const KOLVFilePath path(KOLVString(Files().Path(size, layout).c_str(), "UTF-8"));
  for (auto _ : state) {
    KOLVAdvMergeRuleMap s3dTypeRules, componentClassRules;
    if (load(path, s3dTypeRules, componentClassRules) != size) {
      state.SkipWithError("the load did not make every rule");
    }
    state.PauseTiming();
    DeleteRules(s3dTypeRules);
    DeleteRules(componentClassRules);
    state.ResumeTiming();
  }
}

void LayoutsAndSizes(benchmark::internal::Benchmark* benchmark) {
  for (Layout layout : kLayouts) {
    for (int size : kSizes) {
      benchmark->Args({static_cast<int>(layout), size});
    }
  }
  // CPU time, the median of three runs; one iteration of the large files takes seconds.
  benchmark->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(3);
  benchmark->ReportAggregatesOnly(true);
}

BENCHMARK(BM_Run<HostLoad>)->Name("BM_Load")->Apply(LayoutsAndSizes);
BENCHMARK(BM_Run<Check>)->Name("BM_Check")->Apply(LayoutsAndSizes);

// After the run: the ratios of the medians.
void PrintRatios(const kolv_bench::MedianReporter& reporter) {
  std::printf("%-10s %8s %12s %12s %8s\n", "layout", "rules", "Load (ms)", "check (ms)", "ratio");
  for (Layout layout : kLayouts) {
    for (int size : kSizes) {
      const std::string args =
          "/" + std::to_string(static_cast<int>(layout)) + "/" + std::to_string(size) + "/";
      const double load = reporter.Time("BM_Load" + args);
      const double check = reporter.Time("BM_Check" + args);
      if (load > 0 && check > 0) {
        std::printf("%-10s %8d %12.1f %12.1f %8.2f\n", kLayoutNames[static_cast<int>(layout)], size,
                    load, check, check / load);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const KOLVXercesInit platform;  // one platform for the whole run; loads only nest
  Files();
  kolv_bench::MedianReporter reporter;
  kolv_bench::RunInterleaved(argc, argv, reporter);
  PrintRatios(reporter);
  return 0;
}
