// Hostile rules files at full size, each loaded by a fresh child process, and ordinary rules
// files of 1,000, 10,000 and 16,000 rules: for each, what Load returned, its time, and the
// peak resident memory the child gained during Load. A child that overruns the time allowed or
// its address-space cap is stopped and reported as such, so that the program finishes on a
// reader that would hang or take the machine's memory. Not a test: it prints, and checks
// nothing but whether each hostile file returned within 1 s and 64 MB.
//
//   KOLVAdvMergeReaderFamilies [--timeout SECONDS] [--memory-cap MB] [FILTER]
//
// FILTER keeps the inputs whose name contains it.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "GeneratedRulesFiles.h"
#include "KOLVAdvMerge.h"
#include "KOLVAdvMergeReader.h"
#include "KOLVFilePath.h"
#include "KOLVString.h"

namespace {

namespace fs = std::filesystem;
using namespace kolv_generated;

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
// The size of the files that fill the size limit of rules files (2 MiB) without passing it.
constexpr std::uint64_t kFull = 2000000;
// The elements of the files that come near the bound on elements (131,072) without passing it.
constexpr std::uint64_t kElements = 130000;

struct Input {
  const char* family;  // the item of the hardening issue it belongs to
  std::string name;
  std::function<std::string()> text;
  std::uint64_t size = 0;  // when larger than the text: NUL bytes up to this size
  bool ordinary = false;   // within every bound: measured per byte
};

std::string Set(const std::string& body) {
  return "<MergeSet>" + body + "</MergeSet>";
}

std::vector<Input> Inputs() {
  const std::string f5 = "\xF5\x80\x80\x80";
  const std::string utf16Rule =
      "<MergeSet><Merge><Operation Action=\"merge\"/><Selection S3DType=\"P";
  std::vector<Input> inputs = {
      {"4", "F5 lead byte in an attribute name",
       [=] {
         return Set("<Merge><Operation Action=\"merge\"/><Selection S3D" + f5 +
                    "Type=\"Pipe\"/></Merge>");
       }},
      {"4", "F5 lead byte in an Action value",
       [=] {
         return Set("<Merge><Operation Action=\"disc" + f5 +
                    "ard\"/><Selection S3DType=\"Pipe\"/></Merge>");
       }},
      {"5", "a rule, then 4 GiB of NUL bytes", [] { return Set(kRule); }, 4 * kGiB},
      {"6", "UTF-16 with an unpaired surrogate",
       [=] { return Utf16LE(utf16Rule, {0xD800}, "\"/></Merge></MergeSet>"); }},
      {"6", "UTF-16 of odd length", [] { return Utf16LE(Set(kRule)) + "x"; }},
      {"6", "UTF-16 declared over UTF-8 bytes", [] { return Declared("UTF-16", Set(kRule)); }},
      {"6", "UTF-8 byte order mark, UTF-16 declared",
       [] { return "\xEF\xBB\xBF" + Declared("UTF-16", Set(kRule)); }},
      {"7", "one element with 400,000 attributes", [] { return ManyAttributes(400000); }},
      {"7", "200,000 distinct attribute names", [] { return DistinctAttributeNames(200000); }},
      {"7", "200,000 distinct element names", [] { return DistinctElementNames(200000); }},
      {"7", "100,000 DOCTYPE element declarations", [] { return ElementDeclarations(100000); }},
      {"7", "100,000 entity declarations", [] { return EntityDeclarations(100000); }},
      {"8", "3,000 nested MergeSets, a rule in each", [] { return NestedMergeSets(3000); }},
      {"9", "4 GiB sparse file of NUL bytes", [] { return std::string(); }, 4 * kGiB},
      {"10", "10,000,000 comments (70 MB)", [] { return RuleAmong("<!---->", 10000000); }},
      {"10", "4,000,000 comments (28 MB)", [] { return RuleAmong("<!---->", 4000000); }},
      {"10", "10,000,000 processing instructions", [] { return RuleAmong("<?p?>", 10000000); }},
      {"10", "5,000,000 processing instructions (25 MB)",
       [] { return RuleAmong("<?p?>", 5000000); }},
      {"11", "nesting 30,000 deep", [] { return DeepNesting(30000); }},
      {"12", "a 1 MB entity referenced 999 times in content",
       [] { return EntityReferences(std::string(1 << 20, 'x'), 999); }},
      {"12", "7,500,000 empty elements (30 MB)", [] { return RuleAmong("<x/>", 7500000); }},
      {"12", "520,000 empty elements (2 MB)", [] { return RuleAmong("<x/>", 520000); }},
      {"12", "a 30 MB comment",
       [] { return RuleAmong("<!--" + std::string(30000000, 'c') + "-->", 1); }},
      {"12", "EBCDIC, one element with 400,000 attributes",
       [] { return Ebcdic(ManyAttributes(400000)); }},
      {"12", "UTF-32, one element with 400,000 attributes",
       [] { return Utf32LE(ManyAttributes(400000)); }},
      {"12", "an entity's element with 400,000 attributes",
       [] { return EntityReferences(StartTagOf(400000), 1); }},
      {"12", "UTF-32 with an unpaired surrogate",
       [=] { return Utf32LE(utf16Rule + "A", {0xD800}, "\"/></Merge></MergeSet>"); }},

      {"11", "45,000 distinct element names", [] { return DistinctElementNames(45000); }},
      {"11", "100,000 attributes on one element", [] { return ManyAttributes(100000); }},
  };
  // The worst that each bound still lets through, repeated up to about the largest file.
  std::string attributes, nesting;
  for (int i = 0; i < 64; ++i) {
    attributes += " a" + std::to_string(i) + "=\"\"";
  }
  for (int i = 0; i < 250; ++i) {
    nesting = "<d>" + nesting + "</d>";
  }
  // The rules of a file without its declaration, its <MergeSet> and its </MergeSet>.
  const std::string full = RulesFile(4000);
  const std::string rules = full.substr(50, full.size() - 50 - 12);
  inputs.insert(
      inputs.end(),
      {
          {"in", "64 attributes on each element, 2 MB",
           [=] { return RuleAmong("<x" + attributes + "/>", kFull / (attributes.size() + 4)); }, 0,
           true},
          {"in", "1,000 distinct names, 130,000 elements",
           [] {
             std::string names;
             for (int i = 0; i < 990; ++i) {
               names += "<n" + std::to_string(i) + "/>";
             }
             return RuleAmong(names, kElements / 990);
           },
           0, true},
          {"in", "elements 251 deep, 130,000 elements",
           [=] { return RuleAmong(nesting, kElements / 250); }, 0, true},
          {"in", "4 nested MergeSets of 4,000 rules each",
           [=] {
             std::string text;
             for (int i = 0; i < 4; ++i) {
               text += "<MergeSet>" + rules;
             }
             return text + "</MergeSet></MergeSet></MergeSet></MergeSet>";
           },
           0, true},
      });
  for (int rules : {1000, 10000, 16000}) {
    inputs.push_back(
        {"ok", std::to_string(rules) + " rules", [=] { return RulesFile(rules); }, 0, true});
  }
  return inputs;
}

// What one child measured.
struct Measure {
  bool finished = false;  // false: stopped, or killed by its cap
  std::string stop;       // why it did not finish
  int result = 0;
  double milliseconds = 0;
  double peakMegabytes = 0;  // resident memory gained during Load
};

// A field of /proc/self/status in kB ("VmHWM", "VmRSS").
long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) {
      return std::atol(line.c_str() + key.size());
    }
  }
  return -1;
}

// The child: one Load of `path`, its standard output discarded; the figures go to `fd`.
int RunChild(const char* path, int fd) {
  const int devNull = open("/dev/null", O_WRONLY);
  dup2(devNull, STDOUT_FILENO);
  KOLVAdvMergeRuleMap s3dTypeRules, componentClassRules;
  const KOLVFilePath file(KOLVString(path, "UTF-8"));
  KOLVAdvMergeReader reader(s3dTypeRules, componentClassRules);
  const long start = StatusKilobytes("VmRSS");
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  const auto begin = std::chrono::steady_clock::now();
  const int result = reader.Load(file);
  const std::chrono::duration<double, std::milli> elapsed =
      std::chrono::steady_clock::now() - begin;
  const long peak = StatusKilobytes("VmHWM");
  const std::string figures = std::to_string(result) + " " + std::to_string(elapsed.count()) + " " +
                              std::to_string((peak - start) / 1024.0) + "\n";
  if (write(fd, figures.data(), figures.size()) < 0) {
    return 1;
  }
  std::_Exit(0);  // the rules are left to the system, as a host leaving would
}

Measure RunInChild(const std::string& self, const fs::path& file, int timeoutSeconds,
                   long memoryCapMegabytes) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    return {false, "no pipe"};
  }
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    const rlim_t cap = static_cast<rlim_t>(memoryCapMegabytes) << 20;
    const rlimit limit{cap, cap};
    setrlimit(RLIMIT_AS, &limit);
    const std::string fd = std::to_string(pipeFds[1]);
    execl(self.c_str(), self.c_str(), "--child", file.c_str(), fd.c_str(),
          static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  close(pipeFds[1]);
  Measure measure;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      measure.stop = "stopped after " + std::to_string(timeoutSeconds) + " s";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  char figures[128] = {};
  const ssize_t got = read(pipeFds[0], figures, sizeof figures - 1);
  close(pipeFds[0]);
  if (got > 0 && std::sscanf(figures, "%d %lf %lf", &measure.result, &measure.milliseconds,
                             &measure.peakMegabytes) == 3) {
    measure.finished = true;
  } else if (measure.stop.empty()) {
    measure.stop =
        WIFSIGNALED(status)
            ? std::string("killed by signal ") + strsignal(WTERMSIG(status))
            : "failed (address space capped at " + std::to_string(memoryCapMegabytes) + " MB)";
  }
  return measure;
}

// Writes the input's file into `dir`; returns its path and size.
fs::path WriteInput(const Input& input, const fs::path& dir, std::uint64_t& bytes) {
  const fs::path path = dir / "rules.xml";
  WriteFile(path, input.text(), input.size);
  bytes = fs::file_size(path);
  return path;
}

void PrintRow(const Input& input, std::uint64_t bytes, const Measure& m) {
  std::printf("%-3s %-42s %12llu  ", input.family, input.name.c_str(),
              static_cast<unsigned long long>(bytes));
  if (!m.finished) {
    std::printf("%s\n", m.stop.c_str());
    return;
  }
  std::printf("%7d %10.1f %9.1f", m.result, m.milliseconds, m.peakMegabytes);
  if (input.ordinary) {
    std::printf("   %.1f ns/byte, %.1f peak bytes per file byte\n",
                m.milliseconds * 1e6 / static_cast<double>(bytes),
                m.peakMegabytes * 1048576.0 / static_cast<double>(bytes));
  } else {
    std::printf("   %s\n", m.milliseconds <= 1000 && m.peakMegabytes <= 64 ? "within" : "OVER");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
    return RunChild(argv[2], std::atoi(argv[3]));
  }
  int timeoutSeconds = 60;
  long memoryCapMegabytes = 4096;
  std::string filter;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
      timeoutSeconds = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--memory-cap") == 0 && i + 1 < argc) {
      memoryCapMegabytes = std::atol(argv[++i]);
    } else {
      filter = argv[i];
    }
  }
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const fs::path dir = fs::temp_directory_path() / ("kolv-families-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::printf("%-3s %-42s %12s  %7s %10s %9s   (within: 1 s and 64 MB)\n", "it.", "input", "bytes",
              "result", "ms", "peak MB");
  for (const Input& input : Inputs()) {
    if (input.name.find(filter) == std::string::npos) {
      continue;
    }
    std::uint64_t bytes = 0;
    const fs::path file = WriteInput(input, dir, bytes);
    PrintRow(input, bytes, RunInChild(self, file, timeoutSeconds, memoryCapMegabytes));
    std::fflush(stdout);
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return 0;
}
