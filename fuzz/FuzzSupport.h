// What the fuzz targets share: a check that stops the run on a broken invariant, a temporary
// directory for the whole run (removed at exit), and one input written to a file in it.
// A failure of the file helpers aborts: it is the machine, not a finding.
#ifndef KOLV_FUZZ_SUPPORT_H
#define KOLV_FUZZ_SUPPORT_H

#include <stdlib.h>  // mkdtemp
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace kolv_fuzz {

// A broken invariant is a finding: libFuzzer keeps the input that trapped.
inline void Check(bool invariant) {
  if (!invariant)
    __builtin_trap();
}

inline std::filesystem::path& RunDirectory() {
  static std::filesystem::path directory;
  return directory;
}

// Creates the run's directory under the system's temporary directory, named after `prefix`.
inline std::filesystem::path MakeRunDirectory(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr)
    std::abort();
  RunDirectory() = pattern;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(RunDirectory(), ignored);
  });
  return RunDirectory();
}

inline void WriteInput(const std::filesystem::path& file, const std::uint8_t* data,
                       std::size_t size) {
  std::FILE* stream = std::fopen(file.c_str(), "wb");
  if (stream == nullptr || std::fwrite(data, 1, size, stream) != size)
    std::abort();
  std::fclose(stream);
}

}  // namespace kolv_fuzz

#endif
