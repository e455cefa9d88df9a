// Test helper: what a rules file or an XmPlant.ini must not make a load wait on or read
// without end, made at a path for a test: a named pipe without a writer, an endless device,
// a symbolic link to itself and a directory. POSIX only (Windows has no named pipes or
// devices at a path of the file system).
#ifndef KOLV_TESTS_SUPPORT_HOSTILE_FILE_H
#define KOLV_TESTS_SUPPORT_HOSTILE_FILE_H

#if !defined(_WIN32)

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace kolv_test {

enum class HostileFile {
  kNamedPipe,      // a FIFO that no process writes to: a blocking open waits for ever
  kEndlessDevice,  // a link to /dev/zero: a read never ends
  kSymlinkLoop,    // a symbolic link to itself: opening it fails
  kDirectory,      // a directory in the file's place
};

// Makes `kind` at `path`, whose folder must exist. False when the system refused.
inline bool MakeHostileFile(HostileFile kind, const std::filesystem::path& path) {
  std::error_code error;
  switch (kind) {
    case HostileFile::kNamedPipe:
      return mkfifo(path.c_str(), 0600) == 0;
    case HostileFile::kEndlessDevice:
      std::filesystem::create_symlink("/dev/zero", path, error);
      break;
    case HostileFile::kSymlinkLoop:
      std::filesystem::create_symlink(path.filename(), path, error);
      break;
    case HostileFile::kDirectory:
      std::filesystem::create_directory(path, error);
      break;
  }
  return !error;
}

}  // namespace kolv_test

#endif

#endif
