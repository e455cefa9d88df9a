// What the checker pays over Load: the load with the checker's collector, its reports then put
// into the file's order as xmplant-rules puts them, against the host's Load of the same file,
// for files of 1,000 to 16,000 rules in three layouts (indented, compact, one line), timed in
// pairs; and the same for files of elements that entity references make. After the run, the
// program prints the check over Load per layout and size, which stays near 1 (at most 1.5)
// when the check grows as Load does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "GeneratedRulesDirectory.h"
#include "GeneratedRulesFiles.h"
#include "KOLVAdvMerge.h"
#include "KOLVAdvMergeReader.h"
#include "KOLVAdvMergeReporter.h"
#include "KOLVFilePath.h"
#include "KOLVRulesLoad.h"
#include "KOLVString.h"
#include "KOLVXercesInit.h"
#include "MedianReporter.h"
#include "ReportCollector.h"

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

// The checker's load: with its collector, then its reports in the file's order.
int Check(const KOLVFilePath& path, KOLVAdvMergeRuleMap& s3dType,
          KOLVAdvMergeRuleMap& componentClass) {
  ReportCollector collector;
  const int made = KOLVRulesLoad(s3dType, componentClass, &collector).FromFile(path).count;
  ReportCollector::SortByPlace(collector.reports);
  benchmark::DoNotOptimize(collector.reports.data());
  return made;
}

int HostLoad(const KOLVFilePath& path, KOLVAdvMergeRuleMap& s3dType,
             KOLVAdvMergeRuleMap& componentClass) {
  return KOLVAdvMergeReader(s3dType, componentClass).Load(path);
}

using LoadFunction = int (*)(const KOLVFilePath&, KOLVAdvMergeRuleMap&, KOLVAdvMergeRuleMap&);

// Seconds that `load` takes on `path`, the rules it made destroyed afterwards, untimed.
double Timed(LoadFunction load, const KOLVFilePath& path, int size, benchmark::State& state) {
  KOLVAdvMergeRuleMap s3dTypeRules, componentClassRules;
  const auto start = std::chrono::steady_clock::now();
  const int made = load(path, s3dTypeRules, componentClassRules);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (made != size) {
    state.SkipWithError("the load did not make every rule");
  }
  DeleteRules(s3dTypeRules);
  DeleteRules(componentClassRules);
  return took.count();
}

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// Each iteration loads the file both ways, one after the other, the check first in every
// other: the two of a pair meet the same load on the machine, which can change for seconds
// at a time and would otherwise fall on one side of a ratio. Reported: the median of each
// side and the median of the pairs' ratios.
void TimeInPairs(benchmark::State& state, const KOLVFilePath& path, int size) {
  std::vector<double> loads, checks, ratios;
  bool checkFirst = false;
  for (auto _ : state) {
    const double first = Timed(checkFirst ? Check : HostLoad, path, size, state);
    const double second = Timed(checkFirst ? HostLoad : Check, path, size, state);
    const double load = checkFirst ? second : first;
    const double check = checkFirst ? first : second;
    state.SetIterationTime(load + check);
    loads.push_back(load);
    checks.push_back(check);
    ratios.push_back(check / load);
    checkFirst = !checkFirst;
  }
  state.counters["load_ms"] = Median(loads) * 1e3;
  state.counters["check_ms"] = Median(checks) * 1e3;
  state.counters["ratio"] = Median(ratios);
}

void BM_CheckOverLoad(benchmark::State& state) {
  const Layout layout = static_cast<Layout>(state.range(0));
  const int size = static_cast<int>(state.range(1));
  TimeInPairs(state, KOLVFilePath(KOLVString(Files().Path(size, layout).c_str(), "UTF-8")), size);
}

// A file of one rule and `elements` elements that entity references make, one a line of 100
// bytes, as a hostile file of the size limit has them: each has no start tag of its own in the
// file, and the look back for one must stop at the tag before.
void BM_EntityMadeElements(benchmark::State& state) {
  const int elements = static_cast<int>(state.range(0));
  std::string text = "<!DOCTYPE MergeSet [<!ENTITY n \"<Note/>\">]>\n<MergeSet>\n";
  for (int i = 0; i < elements; ++i) {
    text += "&n;" + std::string(96, ' ') + "\n";
  }
  text +=
      "<Merge><Operation Action=\"merge\"/><Selection S3DType=\"Pipe\"/></Merge>\n</MergeSet>\n";
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("kolv-check-bench-entities-" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".xml");
  std::ofstream(path, std::ios::binary) << text;
  TimeInPairs(state, KOLVFilePath(KOLVString(path.string().c_str(), "UTF-8")), 1);
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

void LayoutsAndSizes(benchmark::internal::Benchmark* benchmark) {
  for (Layout layout : kLayouts) {
    for (int size : kSizes) {
      benchmark->Args({static_cast<int>(layout), size});
    }
  }
  // The median of three runs of at least a second each: a few pairs of the largest files.
  benchmark->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
  benchmark->ReportAggregatesOnly(true);
}

BENCHMARK(BM_CheckOverLoad)->Apply(LayoutsAndSizes);
BENCHMARK(BM_EntityMadeElements)
    ->Arg(2000)
    ->Arg(8000)
    ->Arg(19980)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// After the run: per layout and size, the medians over the runs.
void PrintRatios(const kolv_bench::MedianReporter& reporter) {
  std::printf("%-10s %8s %12s %12s %8s\n", "layout", "rules", "Load (ms)", "check (ms)", "ratio");
  for (int elements : {2000, 8000, 19980}) {
    const std::string name = "BM_EntityMadeElements/" + std::to_string(elements) + "/";
    const double ratio = reporter.Counter(name, "ratio");
    if (ratio > 0) {
      std::printf("%-10s %8d %12.1f %12.1f %8.2f\n", "entities", elements,
                  reporter.Counter(name, "load_ms"), reporter.Counter(name, "check_ms"), ratio);
    }
  }
  for (Layout layout : kLayouts) {
    for (int size : kSizes) {
      const std::string name = "BM_CheckOverLoad/" + std::to_string(static_cast<int>(layout)) +
                               "/" + std::to_string(size) + "/";
      const double ratio = reporter.Counter(name, "ratio");
      if (ratio > 0) {
        std::printf("%-10s %8d %12.1f %12.1f %8.2f\n", kLayoutNames[static_cast<int>(layout)], size,
                    reporter.Counter(name, "load_ms"), reporter.Counter(name, "check_ms"), ratio);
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
