// What the checker pays over Load: the load with the checker's collector, its reports then put
// into the file's order as xmplant-rules puts them, against the host's Load of the same file,
// for files of 1,000 to 16,000 rules in three layouts (indented, compact, one line), timed in
// pairs; the same for files of elements that entity references make; and what
// `xmplant-rules --json FILE` runs (the checker's run on the file and its JSON document, written
// to a stream that drops the bytes) against Load, with the run alone beside it to show what the
// document adds, at 4,000 and 15,000 rules. After the run, the program prints each over Load
// per layout and size, which stays near 1 (at most 1.5) when it grows as Load does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <streambuf>
#include <string>
#include <system_error>
#include <vector>

#include "GeneratedRulesDirectory.h"
#include "GeneratedRulesFiles.h"
#include "JsonDocument.h"
#include "KOLVAdvMerge.h"
#include "KOLVAdvMergeReader.h"
#include "KOLVAdvMergeReporter.h"
#include "KOLVFilePath.h"
#include "KOLVRulesLoad.h"
#include "KOLVString.h"
#include "KOLVXercesInit.h"
#include "MedianReporter.h"
#include "ReportCollector.h"
#include "RulesCheck.h"

namespace {

using kolv_generated::Layout;

// Up to about the largest file the size limit lets through (16,000 rules indented: 1.9 MB).
constexpr int kSizes[] = {1000, 4000, 16000};
constexpr int kJsonSizes[] = {4000, 15000};
constexpr int kFileSizes[] = {1000, 4000, 15000, 16000};  // those of both
constexpr Layout kLayouts[] = {Layout::kIndented, Layout::kCompact, Layout::kOneLine};
const char* const kLayoutNames[] = {"indented", "compact", "one-line"};

using kolv_bench::DeleteRules;

const kolv_bench::GeneratedRulesDirectory& Files() {
  static const kolv_bench::GeneratedRulesDirectory files("kolv-check-bench", kFileSizes, kLayouts);
  return files;
}

// What one timed run made, destroyed once the clock has stopped: the rules a load filed in
// the two maps, or the checker's run, which owns its own.
struct Made {
  Made() = default;
  Made(const Made&) = delete;
  Made& operator=(const Made&) = delete;
  ~Made() {
    DeleteRules(s3dType);
    DeleteRules(componentClass);
  }

  KOLVAdvMergeRuleMap s3dType, componentClass;
  std::optional<RulesCheck> run;
};

// A run on the file at `path` that gives the rules it made.
using Run = int (*)(const std::string& path, Made& made);

KOLVFilePath HostPath(const std::string& path) {
  return KOLVFilePath(KOLVString(path.c_str(), "UTF-8"));
}

// The checker's load: with its collector, then its reports in the file's order.
int Check(const std::string& path, Made& made) {
  ReportCollector collector;
  const int count =
      KOLVRulesLoad(made.s3dType, made.componentClass, &collector).FromFile(HostPath(path)).count;
  ReportCollector::SortByPlace(collector.reports);
  benchmark::DoNotOptimize(collector.reports.data());
  return count;
}

int HostLoad(const std::string& path, Made& made) {
  return KOLVAdvMergeReader(made.s3dType, made.componentClass).Load(HostPath(path));
}

// Keeps none of the bytes it is given, as a fast sink would: the document is timed being
// written, not stored.
class DroppedBytes : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// The checker's run on the file at `path`, as xmplant-rules runs it before any output; null
// when it did not run on that one file.
const RulesCheck* RunOn(const std::string& path, Made& made) {
  CheckerOptions options;
  options.format = "json";
  options.rulesFiles = {path};
  std::string problem;
  const RulesCheck& run = made.run.emplace(RulesCheck::Of(options, problem));
  return problem.empty() && run.Files().size() == 1 ? &run : nullptr;
}

// The rules that the file of `run` gave, or -1 for no run.
int RulesMade(const RulesCheck* run) {
  return run != nullptr ? run->Files().front()->load.result : -1;
}

int CheckRun(const std::string& path, Made& made) {
  return RulesMade(RunOn(path, made));
}

// What `xmplant-rules --json FILE` runs: the checker's run on the file, then its JSON
// document.
int CheckJson(const std::string& path, Made& made) {
  const RulesCheck* run = RunOn(path, made);
  if (run == nullptr) {
    return -1;
  }
  DroppedBytes dropped;
  std::ostream out(&dropped);
  JsonDocument document(out, "0");
  document.Begin(run->Switch(), run->MergingOff());
  for (const std::unique_ptr<FileCheck>& file : run->Files()) {
    document.OnFile(*file, run->StatusOf(*file));
  }
  document.End(run->Status());
  return RulesMade(run);
}

// Seconds that `run` takes on `path`; what it made is destroyed afterwards, untimed.
double Timed(Run run, const std::string& path, int size, benchmark::State& state) {
  Made made;
  const auto start = std::chrono::steady_clock::now();
  const int count = run(path, made);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (count != size) {
    state.SkipWithError("the load did not make every rule");
  }
  return took.count();
}

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// Each iteration runs `check` and Load on the file, one after the other, the check first in every
// other: the two of a pair meet the same load on the machine, which can change for seconds
// at a time and would otherwise fall on one side of a ratio. Reported: the median of each
// side and the median of the pairs' ratios.
void TimeInPairs(benchmark::State& state, Run check, const std::string& path, int size) {
  std::vector<double> loads, checks, ratios;
  bool checkFirst = false;
  for (auto _ : state) {
    const double first = Timed(checkFirst ? check : HostLoad, path, size, state);
    const double second = Timed(checkFirst ? HostLoad : check, path, size, state);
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

// `check` against Load on the file of the layout and size that the arguments give.
template <Run check>
void OverLoad(benchmark::State& state) {
  const Layout layout = static_cast<Layout>(state.range(0));
  const int size = static_cast<int>(state.range(1));
  TimeInPairs(state, check, Files().Path(size, layout), size);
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
  TimeInPairs(state, Check, path.string(), 1);
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// Every layout in each of `sizes`.
template <const auto& sizes>
void LayoutsAndSizes(benchmark::internal::Benchmark* benchmark) {
  for (Layout layout : kLayouts) {
    for (int size : sizes) {
      benchmark->Args({static_cast<int>(layout), size});
    }
  }
  // The median of three runs of at least a second each: a few pairs of the largest files.
  benchmark->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);
  benchmark->ReportAggregatesOnly(true);
}

BENCHMARK(OverLoad<Check>)->Name("BM_CheckOverLoad")->Apply(LayoutsAndSizes<kSizes>);
BENCHMARK(OverLoad<CheckRun>)->Name("BM_RunOverLoad")->Apply(LayoutsAndSizes<kJsonSizes>);
BENCHMARK(OverLoad<CheckJson>)->Name("BM_JsonOverLoad")->Apply(LayoutsAndSizes<kJsonSizes>);
BENCHMARK(BM_EntityMadeElements)
    ->Arg(2000)
    ->Arg(8000)
    ->Arg(19980)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// One line of the table for the benchmark `name`, when it ran.
void PrintRow(const kolv_bench::MedianReporter& reporter, const std::string& label, int size,
              const std::string& name) {
  const double ratio = reporter.Counter(name, "ratio");
  if (ratio > 0) {
    std::printf("%-14s %8d %12.1f %12.1f %8.2f\n", label.c_str(), size,
                reporter.Counter(name, "load_ms"), reporter.Counter(name, "check_ms"), ratio);
  }
}

// Each layout's rows of the benchmark `benchmark` over `sizes`, labelled `prefix` and the layout.
template <typename Sizes>
void PrintLayouts(const kolv_bench::MedianReporter& reporter, const std::string& benchmark,
                  const std::string& prefix, const Sizes& sizes) {
  for (Layout layout : kLayouts) {
    for (int size : sizes) {
      PrintRow(reporter, prefix + kLayoutNames[static_cast<int>(layout)], size,
               benchmark + "/" + std::to_string(static_cast<int>(layout)) + "/" +
                   std::to_string(size) + "/");
    }
  }
}

// After the run: per layout and size, the medians over the runs ("run/": the checker's run on
// the file, "json/": that run and its JSON document, each over Load).
void PrintRatios(const kolv_bench::MedianReporter& reporter) {
  std::printf("%-14s %8s %12s %12s %8s\n", "layout", "rules", "Load (ms)", "check (ms)", "ratio");
  for (int elements : {2000, 8000, 19980}) {
    PrintRow(reporter, "entities", elements,
             "BM_EntityMadeElements/" + std::to_string(elements) + "/");
  }
  PrintLayouts(reporter, "BM_CheckOverLoad", "", kSizes);
  PrintLayouts(reporter, "BM_RunOverLoad", "run/", kJsonSizes);
  PrintLayouts(reporter, "BM_JsonOverLoad", "json/", kJsonSizes);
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
