// The checker's scan for suppression comments against the host's Load of the same file: rules
// files whose one line holds 11,000 to 44,000 directives, each before an element of its own or
// all before one element (the largest about the 2 MiB a rules file may have). After the run,
// the program prints the scan over Load per shape and count, which stays small and flat when
// the scan grows as the file does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "GeneratedRulesDirectory.h"
#include "KOLVAdvMergeReader.h"
#include "KOLVFilePath.h"
#include "KOLVString.h"
#include "KOLVXercesInit.h"
#include "MedianReporter.h"
#include "SourceText.h"
#include "Suppressions.h"

namespace {

constexpr int kCounts[] = {11000, 22000, 44000};
enum class Shape { kEachBeforeAnElement, kAllBeforeOneElement };
constexpr Shape kShapes[] = {Shape::kEachBeforeAnElement, Shape::kAllBeforeOneElement};
const char* const kShapeNames[] = {"each", "all"};

// A rules file of one line: `count` directives, each before an element or all before one.
std::string OneLineOfDirectives(int count, Shape shape) {
  const std::string directive = "<!--xmplant-rules:disable=key-blanks-->";
  const std::string element = "<Note/>";
  std::string text = "<MergeSet>";
  for (int i = 0; i < count; ++i) {
    text += directive;
    if (shape == Shape::kEachBeforeAnElement) {
      text += element;
    }
  }
  return text + (shape == Shape::kAllBeforeOneElement ? element : "") + "</MergeSet>\n";
}

// The files, written once into a temporary directory that goes with the object.
class Files {
 public:
  Files()
      : dir_(std::filesystem::temp_directory_path() /
             ("kolv-suppressions-bench-" +
              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
    std::filesystem::create_directories(dir_);
    for (Shape shape : kShapes) {
      for (int count : kCounts) {
        std::ofstream(Path(count, shape), std::ios::binary) << OneLineOfDirectives(count, shape);
      }
    }
  }
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;
  ~Files() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string Path(int count, Shape shape) const {
    return (dir_ / (std::string(kShapeNames[static_cast<int>(shape)]) + "-" +
                    std::to_string(count) + ".xml"))
        .string();
  }

 private:
  std::filesystem::path dir_;
};

const Files& TheFiles() {
  static const Files files;
  return files;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The scan as the checker runs it: the file's lines, then its directives.
void BM_Scan(benchmark::State& state) {
  const Shape shape = static_cast<Shape>(state.range(0));
  const std::string text = Read(TheFiles().Path(static_cast<int>(state.range(1)), shape));
  for (auto _ : state) {
    const Suppressions suppressions = Suppressions::Of(SourceText::Of(text));
    benchmark::DoNotOptimize(&suppressions);
  }
}

// The host's Load of the same file: what the scan is measured against.
void BM_Load(benchmark::State& state) {
  const Shape shape = static_cast<Shape>(state.range(0));
  const std::string path = TheFiles().Path(static_cast<int>(state.range(1)), shape);
  const KOLVFilePath file(KOLVString(path.c_str(), "UTF-8"));
  for (auto _ : state) {
    KOLVAdvMergeRuleMap s3dType, componentClass;
    benchmark::DoNotOptimize(KOLVAdvMergeReader(s3dType, componentClass).Load(file));
    kolv_bench::DeleteRules(s3dType);
    kolv_bench::DeleteRules(componentClass);
  }
}

void ShapesAndCounts(benchmark::internal::Benchmark* benchmark) {
  for (Shape shape : kShapes) {
    for (int count : kCounts) {
      benchmark->Args({static_cast<int>(shape), count});
    }
  }
  benchmark->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
  benchmark->ReportAggregatesOnly(true);
}

BENCHMARK(BM_Scan)->Apply(ShapesAndCounts);
BENCHMARK(BM_Load)->Apply(ShapesAndCounts);

void PrintRatios(const kolv_bench::MedianReporter& reporter) {
  std::printf("%-6s %8s %12s %12s %8s\n", "shape", "count", "Load (ms)", "scan (ms)", "ratio");
  for (Shape shape : kShapes) {
    for (int count : kCounts) {
      const std::string args =
          "/" + std::to_string(static_cast<int>(shape)) + "/" + std::to_string(count) + "/";
      const double load = reporter.Time("BM_Load" + args);
      const double scan = reporter.Time("BM_Scan" + args);
      if (load > 0 && scan > 0) {
        std::printf("%-6s %8d %12.2f %12.2f %8.2f\n", kShapeNames[static_cast<int>(shape)], count,
                    load, scan, scan / load);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const KOLVXercesInit platform;  // one platform for the whole run; loads only nest
  TheFiles();
  kolv_bench::MedianReporter reporter;
  kolv_bench::RunInterleaved(argc, argv, reporter);
  PrintRatios(reporter);
  return 0;
}
