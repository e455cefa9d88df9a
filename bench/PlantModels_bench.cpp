// A whole plant and one large model, as rule authors run them.
//
// The plant: KOLV_BENCH_PLANT models ("COUNTxMB", by default 8x2; 48x6 by hand) generated in
// a temporary directory, checked (xmplant-rules) and translated (xmplant-demo) by one call of
// each tool on the folder, against one call per model through xargs -P on every core. The
// ratio of the wall times is the tools' own cost of reading a plant; the peak of the one call
// is set beside the peak of a run on one model times the workers.
//
// The large model: KOLV_BENCH_MODEL_MB megabytes (by default 20; 1000 and 4000 by hand, as
// "1000,4000"), the rules of examples/trial tried on it as the tools try them, against a bare
// expat pass over the same file that only counts elements, both on one thread. Each read runs
// in a child process, so that its peak memory is its own.
//
// Every model is made at run time and removed at exit; none is part of the source tree.
#include <benchmark/benchmark.h>

#include <expat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "GeneratedPlantModels.h"
#include "HostRules.h"
#include "KOLVXercesInit.h"
#include "MedianReporter.h"
#include "PlantModelReader.h"
#include "ReportCollector.h"
#include "ReportedLoad.h"
#include "RulePositions.h"
#include "RuleTrial.h"

namespace {

constexpr const char* kRules = KOLV_SOURCE_DIR "/examples/trial/Advanced_Merge.xml";

// The peak memory in MB of each benchmark's runs, the largest of its repetitions.
std::map<std::string, double>& Peaks() {
  static std::map<std::string, double> peaks;
  return peaks;
}

// Keeps the peak of a run of the benchmark `function` with the argument of `state`.
void NotePeak(const char* function, const benchmark::State& state, double megabytes) {
  double& peak = Peaks()[std::string(function) + "/" + std::to_string(state.range(0))];
  peak = megabytes > peak ? megabytes : peak;
}

// Runs `work` in a child process and returns the child's peak memory in MB; throws when the
// child fails.
template <typename Work>
double InChild(Work work) {
  const pid_t child = fork();
  if (child == 0) {
    std::_Exit(work() ? 0 : 1);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the child process failed");
  }
  return static_cast<double>(usage.ru_maxrss) / 1000.0;  // ru_maxrss is in kB
}

// Runs `command` through the shell in a child; its peak memory (the largest of the processes
// it waited for) in MB.
double Shell(const std::string& command) {
  return InChild([&command] { return std::system(command.c_str()) == 0; });
}

std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

// --- the plant ---

struct PlantShape {
  int models = 8;
  int megabytes = 2;
};

PlantShape ShapeFromEnvironment() {
  PlantShape shape;
  if (const char* text = std::getenv("KOLV_BENCH_PLANT")) {
    char x = 0;
    std::istringstream(text) >> shape.models >> x >> shape.megabytes;
  }
  return shape;
}

class Plant {
 public:
  Plant() {
    for (int i = 0; i < shape_.models; ++i) {
      models_.Write("plant/model-" + std::to_string(i) + ".xml", shape_.megabytes);
    }
    single_ = models_.Path("plant/model-0.xml");
  }
  std::string Folder() const { return models_.Path("plant"); }
  const std::string& OneModel() const { return single_; }
  const PlantShape& Shape() const { return shape_; }

 private:
  PlantShape shape_ = ShapeFromEnvironment();
  kolv_bench::GeneratedPlantModels models_{"kolv-plant-bench"};
  std::string single_;
};

const Plant& ThePlant() {
  static const Plant plant;
  return plant;
}

// The tool's command on the models `models` (options that name them), output discarded.
std::string ToolCommand(const char* tool, const std::string& models) {
  return Quoted(tool) + " --rules " + Quoted(kRules) + " " + models + " >/dev/null 2>&1";
}

std::string CheckerCommand(const std::string& models) {
  return Quoted(XMPLANT_RULES) + " --quiet " + models + " " + Quoted(kRules) + " >/dev/null 2>&1";
}

std::string CommandOf(int tool, const std::string& models) {
  return tool == 0 ? CheckerCommand(models) : ToolCommand(XMPLANT_DEMO, models);
}

const char* const kTools[] = {"checker", "demo"};

// One call of the tool on the plant's folder, on every core.
void BM_PlantOneCall(benchmark::State& state) {
  const int tool = static_cast<int>(state.range(0));
  state.SetLabel(kTools[tool]);
  for (auto _ : state) {
    NotePeak(__func__, state, Shell(CommandOf(tool, "--model " + Quoted(ThePlant().Folder()))));
  }
}

// One call of the tool per model, as many at once as there are cores.
void BM_PlantXargs(benchmark::State& state) {
  const int tool = static_cast<int>(state.range(0));
  state.SetLabel(kTools[tool]);
  const std::string each = CommandOf(tool, "--jobs 1 --model \"$0\"");
  const std::string command = "ls " + Quoted(ThePlant().Folder()) + "/*.xml | xargs -P " +
                              std::to_string(std::thread::hardware_concurrency()) + " -n 1 sh -c " +
                              Quoted(each);
  for (auto _ : state) {
    NotePeak(__func__, state, Shell(command));
  }
}

// One call of the tool on one model of the plant: the peak of one worker's run.
void BM_PlantSingleModel(benchmark::State& state) {
  const int tool = static_cast<int>(state.range(0));
  state.SetLabel(kTools[tool]);
  for (auto _ : state) {
    NotePeak(__func__, state,
             Shell(CommandOf(tool, "--jobs 1 --model " + Quoted(ThePlant().OneModel()))));
  }
}

// --- the large model ---

std::vector<int> ModelSizes() {
  std::vector<int> sizes;
  const char* text = std::getenv("KOLV_BENCH_MODEL_MB");
  std::istringstream list(text != nullptr ? text : "20");
  for (std::string size; std::getline(list, size, ',');) {
    sizes.push_back(std::stoi(size));
  }
  return sizes;
}

class LargeModels {
 public:
  std::string Path(int megabytes) {
    auto found = paths_.find(megabytes);
    if (found == paths_.end()) {
      found =
          paths_.emplace(megabytes, models_.Write(std::to_string(megabytes) + ".xml", megabytes))
              .first;
    }
    return found->second;
  }

 private:
  kolv_bench::GeneratedPlantModels models_{"kolv-large-model-bench"};
  std::map<int, std::string> paths_;
};

LargeModels& TheLargeModels() {
  static LargeModels models;
  return models;
}

bool ExpatCount(const std::string& path) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  unsigned long long elements = 0;
  XML_SetUserData(parser, &elements);
  XML_SetStartElementHandler(parser, [](void* count, const XML_Char*, const XML_Char**) {
    ++*static_cast<unsigned long long*>(count);
  });
  std::FILE* file = std::fopen(path.c_str(), "rb");
  bool ok = file != nullptr;
  static char buffer[1 << 16];
  for (std::size_t read; ok && (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    ok = XML_Parse(parser, buffer, static_cast<int>(read), 0) != XML_STATUS_ERROR;
  }
  ok = ok && XML_Parse(parser, buffer, 0, 1) != XML_STATUS_ERROR && elements > 0;
  if (file != nullptr) {
    std::fclose(file);
  }
  XML_ParserFree(parser);
  return ok;
}

// The baseline: a bare expat pass that counts elements.
void BM_LargeBareExpat(benchmark::State& state) {
  const std::string path = TheLargeModels().Path(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    NotePeak(__func__, state, InChild([&path] { return ExpatCount(path); }));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) *
                          kolv_bench::GeneratedPlantModels::kMegabyte);
}

// The rules of examples/trial tried on the model as the checker tries them.
void BM_LargeTrial(benchmark::State& state) {
  const std::string path = TheLargeModels().Path(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    NotePeak(__func__, state, InChild([&path] {
               const KOLVXercesInit platform;
               hostrules::RuleSet rules;
               ReportCollector collector;
               bool opened = false;
               ReportedLoad(rules, kRules, collector, opened);
               RuleTrial trial(rules, RulePositions::Of(kRules, collector.reports));
               const std::vector<std::string> copied = trial.AttributeNames();
               PlantModelReader::Read(
                   path, [&trial](const PlantItem& item) { trial.Decide(item); }, &copied);
               return trial.Counted().items > 0;
             }));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) *
                          kolv_bench::GeneratedPlantModels::kMegabyte);
}

void Repeated(benchmark::internal::Benchmark* benchmark) {
  // Wall time of whole runs; the median of three.
  benchmark->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
  benchmark->ReportAggregatesOnly(true);
}

void Tools(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(0)->Arg(1)->Apply(Repeated);
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  for (int size : ModelSizes()) {
    benchmark->Arg(size);
  }
  benchmark->Apply(Repeated);
}

BENCHMARK(BM_PlantOneCall)->Apply(Tools);
BENCHMARK(BM_PlantXargs)->Apply(Tools);
BENCHMARK(BM_PlantSingleModel)->Apply(Tools);
BENCHMARK(BM_LargeBareExpat)->Apply(Sizes);
BENCHMARK(BM_LargeTrial)->Apply(Sizes);

double PeakOf(const std::string& prefix) {
  for (const auto& [name, peak] : Peaks()) {
    if (name.rfind(prefix, 0) == 0) {
      return peak;
    }
  }
  return 0;
}

// After the run: the ratios of the medians, and the peaks.
void PrintSummary(const kolv_bench::MedianReporter& reporter) {
  const auto time = [&](const std::string& name) { return reporter.Time(name + "/"); };
  const unsigned cores = std::thread::hardware_concurrency();
  const PlantShape& shape = ThePlant().Shape();
  std::printf("plant of %d models of %d MB, %u cores\n", shape.models, shape.megabytes, cores);
  for (int tool = 0; tool < 2; ++tool) {
    const std::string arg = "/" + std::to_string(tool);
    kolv_bench::PrintRatio(std::string(kTools[tool]) + ": one call / xargs -P",
                           time("BM_PlantOneCall" + arg), time("BM_PlantXargs" + arg), 40);
    const double workers =
        static_cast<double>(std::min<unsigned>(cores, static_cast<unsigned>(shape.models)));
    std::printf("%-40s %.1f MB, %.1f MB a model run, %.1f MB for the workers\n",
                (std::string(kTools[tool]) + ": peak of the one call").c_str(),
                PeakOf("BM_PlantOneCall" + arg), PeakOf("BM_PlantSingleModel" + arg),
                workers * PeakOf("BM_PlantSingleModel" + arg));
  }
  for (int size : ModelSizes()) {
    const std::string n = "/" + std::to_string(size);
    kolv_bench::PrintRatio("trial / bare expat at " + std::to_string(size) + " MB",
                           time("BM_LargeTrial" + n), time("BM_LargeBareExpat" + n), 40);
    std::printf("%-40s %.1f MB (expat %.1f MB)\n",
                ("peak of the trial at " + std::to_string(size) + " MB").c_str(),
                PeakOf("BM_LargeTrial" + n), PeakOf("BM_LargeBareExpat" + n));
  }
}

}  // namespace

int main(int argc, char** argv) {
  ThePlant();
  kolv_bench::MedianReporter reporter(kolv_bench::MedianReporter::Clock::kWall);
  kolv_bench::RunInterleaved(argc, argv, reporter);
  PrintSummary(reporter);
  return 0;
}
