// Load of generated rules files of 1,000, 10,000 and 16,000 Merge elements, indented, and of
// 10,000 in the other layouts (compact, one Merge a line, one line), against two baselines: a
// bare DOM parse of the same file with the reader's own parser settings (the parse alone,
// without the reader's walk and rule making), and a stock DOM parse with Xerces' default
// settings. The layouts differ only in the whitespace between elements, which the stock parse
// makes into text nodes and Load does not keep. Filing is part of Load; deleting the filed
// rules afterwards is the host's work and is not timed. After the run, the program prints Load
// against both baselines per size and layout and the growth of Load from 1,000 to 10,000
// rules, which stays linear when it is near 10.
//
// A host that keeps no XML platform up pays its start and end inside every Load: Load of 10
// and 100 rules with a KOLVXercesInit held around the calls, and without one. The
// program prints the ratio and the difference per Load (host-integration.md quotes them).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <xercesc/dom/DOM.hpp>

#include "GeneratedRulesDirectory.h"
#include "GeneratedRulesFiles.h"
#include "KOLVAdvMerge.h"
#include "KOLVAdvMergeReader.h"
#include "KOLVFilePath.h"
#include "KOLVRulesFileNames.h"
#include "KOLVRulesFileParser.h"
#include "KOLVString.h"
#include "KOLVXercesInit.h"
#include "MedianReporter.h"

namespace {

using kolv_generated::Layout;

// Up to about the largest file the size limit lets through.
constexpr int kSizes[] = {1000, 10000, 16000};
// The layouts of the file of kLayoutSize rules (indented at every size).
constexpr int kLayoutSize = 10000;
constexpr Layout kLayouts[] = {Layout::kIndented, Layout::kCompact, Layout::kMergeLines,
                               Layout::kOneLine};
// By Layout's order.
const char* const kLayoutNames[] = {"indented", "compact", "one line", "Merge a line"};
// The sizes of the comparison with and without a platform held.
constexpr int kHostSizes[] = {10, 100};

using kolv_bench::DeleteRules;

const kolv_bench::GeneratedRulesDirectory& Files() {
  static const int kAllSizes[] = {kSizes[0], kSizes[1], kSizes[2], kHostSizes[0], kHostSizes[1]};
  static const kolv_bench::GeneratedRulesDirectory files("kolv-reader-bench", kAllSizes, kLayouts);
  return files;
}

// The file of a benchmark's arguments: its size, and its layout.
std::string PathOf(const benchmark::State& state) {
  return Files().Path(static_cast<int>(state.range(0)), static_cast<Layout>(state.range(1)));
}

// Load after Load of the same file; the caller decides whether a platform is held.
void LoadRepeatedly(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const KOLVFilePath path(KOLVString(PathOf(state).c_str(), "UTF-8"));
  for (auto _ : state) {
    KOLVAdvMergeRuleMap s3dTypeRules, componentClassRules;
    {
      KOLVAdvMergeReader reader(s3dTypeRules, componentClassRules);
      if (reader.Load(path) != size) {
        state.SkipWithError("Load did not make every rule");
      }
    }
    state.PauseTiming();
    DeleteRules(s3dTypeRules);
    DeleteRules(componentClassRules);
    state.ResumeTiming();
  }
}

void BM_Load(benchmark::State& state) {
  const KOLVXercesInit platform;  // as a host holds it: each Load's own guard only nests
  LoadRepeatedly(state);
}

// Each Load starts the XML platform and ends it again: what a host without a guard pays.
void BM_LoadWithoutPlatform(benchmark::State& state) {
  LoadRepeatedly(state);
}

void BM_BareParse(benchmark::State& state) {
  const KOLVXercesInit platform;
  const std::string path = PathOf(state);
  for (auto _ : state) {
    KOLVRulesFileParser parser;
    if (parser.Parse(path.c_str()) != KOLVRulesFileParser::Outcome::kParsed) {
      state.SkipWithError("the parse failed");
    }
  }
}

// The second baseline: what a host would write without the reader's settings, a parser with
// Xerces' defaults (namespaces, comments, text and all) reading the file by its path.
void BM_StockParse(benchmark::State& state) {
  const KOLVXercesInit platform;
  const std::string path = PathOf(state);
  xercesc::DOMImplementation* implementation =
      xercesc::DOMImplementationRegistry::getDOMImplementation(kolv_names::kLoadSaveFeature);
  for (auto _ : state) {
    xercesc::DOMLSParser* parser =
        implementation->createLSParser(xercesc::DOMImplementationLS::MODE_SYNCHRONOUS, nullptr);
    if (parser->parseURI(path.c_str()) == nullptr) {
      state.SkipWithError("the parse failed");
    }
    parser->release();
  }
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  for (int size : kSizes) {
    benchmark->Args({size, static_cast<int>(Layout::kIndented)});
  }
  for (Layout layout : kLayouts) {
    if (layout != Layout::kIndented) {
      benchmark->Args({kLayoutSize, static_cast<int>(layout)});
    }
  }
  // CPU time, and the median of five runs, so that other work on the machine or one disturbed
  // run does not decide a ratio.
  benchmark->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5);
  benchmark->ReportAggregatesOnly(true);
}

void HostSizes(benchmark::internal::Benchmark* benchmark) {
  for (int size : kHostSizes) {
    benchmark->Args({size, static_cast<int>(Layout::kIndented)});
  }
  benchmark->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Repetitions(5);
  benchmark->ReportAggregatesOnly(true);
}

BENCHMARK(BM_StockParse)->Apply(Sizes);
BENCHMARK(BM_BareParse)->Apply(Sizes);
BENCHMARK(BM_Load)->Apply(Sizes);
BENCHMARK(BM_Load)->Apply(HostSizes);
BENCHMARK(BM_LoadWithoutPlatform)->Apply(HostSizes);

// After the run: the ratios of the medians.
void PrintRatios(const kolv_bench::MedianReporter& reporter) {
  // The median of "name/size/layout/" ("BM_Load/1000/0/", not "BM_Load/10000/0/").
  const auto time = [&](const std::string& name, int size, Layout layout = Layout::kIndented) {
    return reporter.Time(name + "/" + std::to_string(size) + "/" +
                         std::to_string(static_cast<int>(layout)) + "/");
  };
  const auto print = [&](int size, Layout layout) {
    const std::string at =
        " at " + std::to_string(size) + " " + kLayoutNames[static_cast<int>(layout)];
    kolv_bench::PrintRatio("Load / bare parse" + at, time("BM_Load", size, layout),
                           time("BM_BareParse", size, layout), 40);
    kolv_bench::PrintRatio("Load / stock parse" + at, time("BM_Load", size, layout),
                           time("BM_StockParse", size, layout), 40);
  };
  for (int size : kSizes) {
    print(size, Layout::kIndented);
  }
  for (Layout layout : kLayouts) {
    if (layout != Layout::kIndented) {
      print(kLayoutSize, layout);
    }
  }
  kolv_bench::PrintRatio("Load 10000 / Load 1000", time("BM_Load", 10000), time("BM_Load", 1000));
  kolv_bench::PrintRatio("bare 10000 / bare 1000", time("BM_BareParse", 10000),
                         time("BM_BareParse", 1000));
  for (int size : kHostSizes) {
    const std::string n = std::to_string(size);
    const double without = time("BM_LoadWithoutPlatform", size), with = time("BM_Load", size);
    kolv_bench::PrintRatio("no platform / held at " + n, without, with);
    if (without > 0 && with > 0) {
      std::printf("%-28s %.0f us\n", ("no platform - held at " + n).c_str(),
                  without - with);  // the unit of HostSizes
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Files();
  kolv_bench::MedianReporter reporter;
  kolv_bench::RunInterleaved(argc, argv, reporter);
  PrintRatios(reporter);
  return 0;
}
