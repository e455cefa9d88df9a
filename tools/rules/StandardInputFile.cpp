/*
 * Copies standard input to a temporary file in the constructor and deletes it in the destructor.
 * path_ is the record of success: while it is empty there is no file to load or delete.
 */
#include "StandardInputFile.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "KOLVRulesFileLimits.h"

namespace {

// A name in the temporary folder that no other run picks.
std::filesystem::path TemporaryName() {
  std::random_device random;
  return std::filesystem::temp_directory_path() /
         ("xmplant-rules-stdin-" + std::to_string(random()) + "-" + std::to_string(random()) +
          ".xml");
}

}  // namespace

StandardInputFile::StandardInputFile() {
#if defined(_WIN32)
  _setmode(_fileno(stdin), _O_BINARY);  // the bytes as they are: no CR LF or Ctrl-Z handling
#endif
  std::error_code error;
  const std::filesystem::path name = TemporaryName();
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  if (!file) {
    return;
  }
  path_ = name.u8string();
  char chunk[1 << 16];
  std::uint64_t copied = 0;
  // The test precedes each read, so the copy can pass the bound by up to one chunk.
  while (copied <= KOLVRulesFileLimits::kMaxFileBytes) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, stdin);
    if (got == 0) {
      break;
    }
    file.write(chunk, static_cast<std::streamsize>(got));
    copied += got;
  }
  // A failed write leaves the stream failed, so this one check covers the loop's writes too.
  if (!file.flush()) {
    std::filesystem::remove(name, error);
    path_.clear();
  }
}

StandardInputFile::~StandardInputFile() {
  if (!path_.empty()) {
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove(std::filesystem::u8path(path_), error);
  }
}
