// Rules tried on generated plant models of 10 MB, 100 MB and 1 GB in the exchange schema, as
// the demo and the checker read them (a SAX2 stream, every item decided by the trial rules of
// examples/trial), against a bare SAX2 parse of the same file that only counts elements. The
// models are written into a temporary directory when the program starts and removed at exit;
// they are never part of the source tree. Each run reports the process's peak memory so far,
// and after the run the program prints the trial's speed against the bare parse per size and
// the growth of both from 10 MB to 1 GB, which is linear when it is near 100.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <psapi.h>
#include <windows.h>
#else
#include <sys/resource.h>
#endif

#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/XMLUni.hpp>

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

namespace fs = std::filesystem;
namespace xml = XERCES_CPP_NAMESPACE;

constexpr long long kMegabyte = 1000 * 1000;
constexpr int kSizes[] = {10, 100, 1000};  // megabytes

// The generated models, written once into a temporary directory removed at exit.
class Models {
 public:
  Models() {
    for (int size : kSizes) {
      models_.Write(std::to_string(size) + ".xml", size);
    }
  }
  std::string Path(int size) const { return models_.Path(std::to_string(size) + ".xml"); }

 private:
  kolv_bench::GeneratedPlantModels models_{"kolv-model-bench"};
};

const Models& Files() {
  static const Models models;
  return models;
}

// The peak memory of the process so far, in megabytes.
double PeakMegabytes() {
#if defined(_WIN32)
  PROCESS_MEMORY_COUNTERS counters{};
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return static_cast<double>(counters.PeakWorkingSetSize) / kMegabyte;
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024 / kMegabyte;  // ru_maxrss is in kB
#endif
}

void Report(benchmark::State& state, int size) {
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * size * kMegabyte);
  state.counters["peak_MB"] = PeakMegabytes();
}

class ElementCounter : public xml::DefaultHandler {
 public:
  void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const,
                    const xml::Attributes&) override {
    ++elements;
  }
  void fatalError(const xml::SAXParseException& error) override { throw error; }
  unsigned long long elements = 0;
};

struct ReaderDeleter {
  void operator()(xml::SAX2XMLReader* reader) const { delete reader; }
};

// The baseline: the same parser settings as the model reader, a handler that only counts.
void BM_BareSax2Count(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const std::string path = Files().Path(size);
  for (auto _ : state) {
    ElementCounter counter;
    std::unique_ptr<xml::SAX2XMLReader, ReaderDeleter> parser(
        xml::XMLReaderFactory::createXMLReader());
    parser->setFeature(xml::XMLUni::fgSAX2CoreNameSpaces, false);
    parser->setFeature(xml::XMLUni::fgSAX2CoreValidation, false);
    parser->setFeature(xml::XMLUni::fgXercesLoadExternalDTD, false);
    parser->setContentHandler(&counter);
    parser->setErrorHandler(&counter);
    parser->parse(path.c_str());
    benchmark::DoNotOptimize(counter.elements);
  }
  Report(state, size);
}

// The rules of examples/trial, loaded once as the tools load them.
struct TrialRules {
  TrialRules() {
    ReportCollector collector;
    bool opened = false;
    ReportedLoad(rules, kFile, collector, opened);
    positions = RulePositions::Of(kFile, collector.reports);
  }
  static constexpr const char* kFile = KOLV_SOURCE_DIR "/examples/trial/Advanced_Merge.xml";
  hostrules::RuleSet rules;
  RulePositions positions;
};

void BM_ModelTrial(benchmark::State& state) {
  static const TrialRules trialRules;
  const int size = static_cast<int>(state.range(0));
  const std::string path = Files().Path(size);
  for (auto _ : state) {
    RuleTrial trial(trialRules.rules, trialRules.positions);
    PlantModelReader::Read(path, [&trial](const PlantItem& item) { trial.Decide(item); });
    benchmark::DoNotOptimize(trial.Count(RuleTrial::Fate::kMerged));
  }
  Report(state, size);
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  for (int size : kSizes) {
    benchmark->Arg(size);
  }
  // Wall time of whole reads (a read of 1 GB is long enough alone); the median of three.
  benchmark->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
  benchmark->ReportAggregatesOnly(true);
}

BENCHMARK(BM_BareSax2Count)->Apply(Sizes);
BENCHMARK(BM_ModelTrial)->Apply(Sizes);

// After the run: the ratios of the medians, and the process's peak memory.
void PrintRatios(const kolv_bench::MedianReporter& reporter) {
  const auto time = [&](const std::string& name) { return reporter.Time(name + "/"); };
  for (int size : kSizes) {
    const std::string n = std::to_string(size);
    kolv_bench::PrintRatio("trial speed / bare at " + n + " MB", time("BM_BareSax2Count/" + n),
                           time("BM_ModelTrial/" + n), 32);
  }
  kolv_bench::PrintRatio("trial 1000 MB / 10 MB", time("BM_ModelTrial/1000"),
                         time("BM_ModelTrial/10"), 32);
  kolv_bench::PrintRatio("bare 1000 MB / 10 MB", time("BM_BareSax2Count/1000"),
                         time("BM_BareSax2Count/10"), 32);
  std::printf("%-32s %.1f\n", "peak memory of the process, MB", PeakMegabytes());
}

}  // namespace

int main(int argc, char** argv) {
  const KOLVXercesInit platform;  // one platform for the whole run; readers only nest
  Files();
  // Wall time: reading the model from the file is part of what a user waits for.
  kolv_bench::MedianReporter reporter(kolv_bench::MedianReporter::Clock::kWall);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintRatios(reporter);
  return 0;
}
