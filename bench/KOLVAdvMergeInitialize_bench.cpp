// Cost of the merge switch on what a home and the environment may hold, hostile or not:
//   Ini/<case>        KOLVAdvMergeInitialize on a home whose Ini/XmPlant.ini is the case: the
//                     sample ini, an ini of 1 MB with its key on the last line, inis that exist
//                     but are no ini (a device, a named pipe, a link loop, a folder), and
//                     sparse 4 GiB files, one with its key on line 2 and one without a key
//                     (read to its end: wall time)
//   InstallList/<row> 100,000 QABInstallPath entries of 4 kB that lead to no home, through
//                     KOLVAdvMergeInitialize (Host) and through the switch with a reporter that
//                     keeps every report (Checker), as xmplant-rules does
//   Ini/Bare          what any reader of the sample ini pays at least: the system calls that
//                     the runtime's fopen and fgets to the end of it come down to (open, fstat,
//                     two reads, close), beside Ini/Sample in the same run
//   Ini/BareDecision  the system calls that the decision on the sample home cannot do without,
//                     made directly: the home's file-status query, and the ini's open, fstat,
//                     one read (the key is in it) and close
// Each reports peak_MB, the most memory the call held at once beyond what it started with
// (counted by this program's operator new), beside its time. After the run the program prints
// Ini/Sample against both baselines, the medians of runs of all three in random order.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "KOLVAdvMergeInitialize.h"
#include "KOLVAdvMergeReporter.h"
#include "KOLVMergeSwitch.h"
#include "MedianReporter.h"

namespace {

// Bytes the program holds, and the most it held since the last Reset.
struct Held {
  long long now = 0;
  long long peak = 0;
  void Reset() { peak = now; }
};
Held held;

// Not inlined: the compiler would otherwise see free() meet a pointer from operator new.
__attribute__((noinline)) void Release(void* memory) {
  if (memory != nullptr) {
    held.now -= static_cast<long long>(malloc_usable_size(memory));
    std::free(memory);
  }
}

}  // namespace

void* operator new(std::size_t size) {
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) {
    throw std::bad_alloc();
  }
  held.now += static_cast<long long>(malloc_usable_size(memory));
  held.peak = std::max(held.peak, held.now);
  return memory;
}
void operator delete(void* memory) noexcept {
  Release(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  Release(memory);
}

namespace {

namespace fs = std::filesystem;

const fs::path& Home() {
  static const fs::path home = [] {
    const fs::path path = fs::temp_directory_path() / "kolv-switch-bench";
    fs::remove_all(path);
    fs::create_directories(path / "Filter");
    std::ofstream(path / "Filter" / "Advanced_Merge.xml") << "<AdvancedMerge/>\n";
    return path;
  }();
  return home;
}

// Makes the home's Ini/XmPlant.ini into what `make` makes at its path.
template <typename Make>
void WithIni(Make make) {
  const fs::path ini = Home() / "Ini" / "XmPlant.ini";
  fs::remove_all(Home() / "Ini");
  fs::create_directories(Home() / "Ini");
  make(ini);
  setenv("XMpLantHomeOVERRIDE", Home().c_str(), 1);
  unsetenv("QABInstallPath");
}

void Text(const fs::path& ini, const std::string& text) {
  std::ofstream(ini, std::ios::binary) << text;
}

template <typename Call>
void Measure(benchmark::State& state, Call call) {
  long long peak = 0;
  for (auto _ : state) {
    held.Reset();
    const long long start = held.now;
    call();
    peak = std::max(peak, held.peak - start);
  }
  state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
}

void Initialize(benchmark::State& state) {
  Measure(state, [] {
    std::string path;
    benchmark::DoNotOptimize(KOLVAdvMergeInitialize(path));
  });
}

void WithSampleIni() {
  WithIni([](const fs::path& ini) {
    Text(ini, "[general]\nUnits=mm\n[filter]\nMerge=Advanced_Merge.xml\n[output]\n");
  });
}

void IniSample(benchmark::State& state) {
  WithSampleIni();
  Initialize(state);
}

// Reads the ini at `path` to its end with system calls alone, `reads` reads of a page at most.
void ReadBare(const std::string& path, int reads) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status;
  benchmark::DoNotOptimize(fstat(descriptor, &status));
  char buffer[4096];
  for (int read = 0; read<reads&& ::read(descriptor, buffer, sizeof buffer)> 0; ++read) {
  }
  close(descriptor);
}

void IniBare(benchmark::State& state) {
  WithSampleIni();
  const std::string path = (Home() / "Ini" / "XmPlant.ini").string();
  for (auto _ : state) {
    ReadBare(path, 2);
  }
}

void IniBareDecision(benchmark::State& state) {
  WithSampleIni();
  const std::string path = (Home() / "Ini" / "XmPlant.ini").string();
  for (auto _ : state) {
    struct stat status;
    benchmark::DoNotOptimize(stat(Home().c_str(), &status));
    ReadBare(path, 1);
  }
}

void IniKeyLastOf1MB(benchmark::State& state) {
  WithIni([](const fs::path& ini) {
    std::string text = "[filter]\n";
    while (text.size() < 1024 * 1024) {
      text += "Comment=" + std::string(100, 'c') + "\n";
    }
    Text(ini, text + "Merge=Advanced_Merge.xml\n");
  });
  Initialize(state);
}

void IniEndlessDevice(benchmark::State& state) {
  WithIni([](const fs::path& ini) { fs::create_symlink("/dev/zero", ini); });
  Initialize(state);
}

void IniNamedPipe(benchmark::State& state) {
  WithIni([](const fs::path& ini) { mkfifo(ini.c_str(), 0600); });
  Initialize(state);
}

void IniLinkLoop(benchmark::State& state) {
  WithIni([](const fs::path& ini) { fs::create_symlink(ini.filename(), ini); });
  Initialize(state);
}

void IniDirectory(benchmark::State& state) {
  WithIni([](const fs::path& ini) { fs::create_directory(ini); });
  Initialize(state);
}

void IniSparse4GiB(benchmark::State& state) {
  WithIni([](const fs::path& ini) {
    Text(ini, "[filter]\nMerge=Advanced_Merge.xml\n");
    fs::resize_file(ini, 4ULL << 30);
  });
  Initialize(state);
}

// Read to its end: a header and then one line of 4 GiB of holes.
void IniSparse4GiBWithoutKey(benchmark::State& state) {
  WithIni([](const fs::path& ini) {
    Text(ini, "[filter]\n");
    fs::resize_file(ini, 4ULL << 30);
  });
  Initialize(state);
}

// 100,000 entries of 4 kB, none of which leads to a home.
void WithLongInstallList() {
  unsetenv("XMpLantHomeOVERRIDE");
  std::string list;
  list.reserve(100000 * 4097);
  for (int entry = 0; entry < 100000; ++entry) {
    list += std::string(4096, static_cast<char>('a' + entry % 26)) + ";";
  }
  list.pop_back();
  setenv("QABInstallPath", list.c_str(), 1);
}

// Keeps every report, as the checker does.
class Keeper : public KOLVAdvMergeReporter {
 public:
  void Report(const KOLVAdvMergeFinding& finding) override { findings.push_back(finding); }
  std::vector<KOLVAdvMergeFinding> findings;
};

void InstallListHost(benchmark::State& state) {
  WithLongInstallList();
  Initialize(state);
}

void InstallListChecker(benchmark::State& state) {
  WithLongInstallList();
  Measure(state, [] {
    Keeper keeper;
    benchmark::DoNotOptimize(KOLVMergeSwitch(&keeper).Decide().reason);
  });
}

// The pair whose ratio is printed: CPU time, the median of nine runs.
void Paired(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kNanosecond)->MinTime(0.5)->Repetitions(9);
}

}  // namespace

BENCHMARK(IniSample)->Name("Ini/Sample")->Apply(Paired);
BENCHMARK(IniBare)->Name("Ini/Bare")->Apply(Paired);
BENCHMARK(IniBareDecision)->Name("Ini/BareDecision")->Apply(Paired);
BENCHMARK(IniKeyLastOf1MB)->Name("Ini/KeyLastOf1MB");
BENCHMARK(IniEndlessDevice)->Name("Ini/EndlessDevice");
BENCHMARK(IniNamedPipe)->Name("Ini/NamedPipe");
BENCHMARK(IniLinkLoop)->Name("Ini/LinkLoop");
BENCHMARK(IniDirectory)->Name("Ini/Directory");
BENCHMARK(IniSparse4GiB)->Name("Ini/Sparse4GiB")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(IniSparse4GiBWithoutKey)
    ->Name("Ini/Sparse4GiBWithoutKey")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(InstallListHost)->Name("InstallList/Host")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(InstallListChecker)
    ->Name("InstallList/Checker")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  kolv_bench::MedianReporter reporter;
  kolv_bench::RunInterleaved(argc, argv, reporter);
  for (const char* bare : {"Ini/Bare/", "Ini/BareDecision/"}) {
    kolv_bench::PrintRatio(std::string("Ini/Sample / ") + bare, reporter.Time("Ini/Sample/"),
                           reporter.Time(bare));
  }
  return 0;
}
