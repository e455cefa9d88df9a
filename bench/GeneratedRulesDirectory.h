// What the rules benchmarks share: generated rules files of the sizes and layouts a program
// asks for, written once into a temporary directory that is removed with the object, and the
// host's cleanup of the rules a load filed. Single-threaded, like a benchmark run.
#ifndef KOLV_BENCH_GENERATED_RULES_DIRECTORY_H
#define KOLV_BENCH_GENERATED_RULES_DIRECTORY_H

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "GeneratedRulesFiles.h"
#include "KOLVAdvMergeReader.h"

namespace kolv_bench {

class GeneratedRulesDirectory {
 public:
  using Layout = kolv_generated::Layout;

  // Writes a file of each of `sizes` (ints) in each of `layouts`.
  template <typename Sizes, typename Layouts>
  GeneratedRulesDirectory(const std::string& prefix, const Sizes& sizes, const Layouts& layouts)
      : dir_(std::filesystem::temp_directory_path() /
             (prefix + "-" +
              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
    std::filesystem::create_directories(dir_);
    for (Layout layout : layouts) {
      for (int size : sizes) {
        std::ofstream(Path(size, layout), std::ios::binary)
            << kolv_generated::RulesFile(size, layout);
      }
    }
  }
  GeneratedRulesDirectory(const GeneratedRulesDirectory&) = delete;
  GeneratedRulesDirectory& operator=(const GeneratedRulesDirectory&) = delete;
  ~GeneratedRulesDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // The file of `size` rules in `layout`.
  std::string Path(int size, Layout layout = Layout::kIndented) const {
    return (dir_ / (std::to_string(static_cast<int>(layout)) + "-" + std::to_string(size) + ".xml"))
        .string();
  }

 private:
  std::filesystem::path dir_;
};

// Deletes the rules of a map, as their owner must.
inline void DeleteRules(KOLVAdvMergeRuleMap& map) {
  for (auto& entry : map) {
    delete entry.second;
  }
  map.clear();
}

}  // namespace kolv_bench

#endif
