/*
 * Builds the table of hostile inis and undoes the rights its rows take away. Nothing is made on
 * disk until a caller calls a row's `make` with a path. A step the system refuses throws: Require
 * turns a false result into std::runtime_error, and the throwing std::filesystem calls raise
 * filesystem_error, which derives from it. RestoreRights comes after a row is used and before its
 * folder is removed.
 */
#include "HostileIni.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "HostileFile.h"

namespace kolv_test {

namespace {

namespace fs = std::filesystem;

void Require(bool done, const char* what) {
  if (!done) {
    throw std::runtime_error(std::string("cannot make the ini: ") + what);
  }
}

// The kind is a template argument, so each instantiation is a plain function that fits the `make`
// pointer.
template <HostileFile kind>
void Make(const fs::path& ini) {
  Require(MakeHostileFile(kind, ini), "the system refused");
}

void WriteKeyIni(const fs::path& ini) {
  std::ofstream(ini, std::ios::binary) << "[filter]\nMerge=Advanced_Merge.xml\n";
}

// `text`, and then holes up to 4 GiB.
void MakeSparse(const fs::path& ini, const char* text) {
  std::ofstream(ini, std::ios::binary) << text;
  // The temporary stream above is already closed, so the text is on file before it grows to 4 *
  // 2^30 = 4294967296 bytes; LL keeps the shift out of int's range.
  Require(truncate(ini.c_str(), 4LL << 30) == 0, "truncate");
}

}  // namespace

void PrintTo(const HostileIni& row, std::ostream* os) {
  *os << row.name;
}

const std::vector<HostileIni>& HostileInis() {
  static const std::vector<HostileIni> rows = {
      {"named pipe", "ini-unreadable", "ini-unreadable", false, false,
       Make<HostileFile::kNamedPipe>},
      {"endless device", "ini-unreadable", "ini-unreadable", false, false,
       Make<HostileFile::kEndlessDevice>},
      {"random device", "ini-unreadable", "ini-unreadable", false, false,
       [](const fs::path& ini) { fs::create_symlink("/dev/urandom", ini); }},
      {"link loop", "ini-unreadable", "ini-unreadable", true, false,
       Make<HostileFile::kSymlinkLoop>},
      {"dangling link", "ini-unreadable", "ini-unreadable", true, false,
       [](const fs::path& ini) { fs::create_symlink("gone.ini", ini); }},
      {"directory", "ini-unreadable", "ini-unreadable", false, false,
       Make<HostileFile::kDirectory>},
      // The key on line 2, and then nothing but holes: read to the key, it names the rules file.
      {"sparse 4 GiB", "on", nullptr, false, false,
       [](const fs::path& ini) { MakeSparse(ini, "[filter]\nMerge=Advanced_Merge.xml\n"); }},
      // A header, and then nothing but holes (one line of NULs): read to its end, at the speed
      // the system reads holes.
      {"sparse 4 GiB without a key", "ini-no-key", "ini-no-key", false, false,
       [](const fs::path& ini) { MakeSparse(ini, "[filter]\n"); }},
      {"no read right", "ini-unreadable", "ini-unreadable", true, true,
       [](const fs::path& ini) {
         WriteKeyIni(ini);
         fs::permissions(ini, fs::perms::none);
       }},
      {"folder without search right", "ini-unreadable", "ini-unreadable", true, true,
       [](const fs::path& ini) {
         WriteKeyIni(ini);
         // Without owner_exec the folder cannot be searched, so the ini has to be written first.
         fs::permissions(ini.parent_path(), fs::perms::owner_read | fs::perms::owner_write);
       }},
  };
  return rows;
}

void RestoreRights(const fs::path& ini) {
  std::error_code ignored;
  // The folder comes first: until it can be searched, the ini's status and rights are out of
  // reach.
  fs::permissions(ini.parent_path(), fs::perms::owner_all, ignored);
  // permissions follows links, so a link is left alone rather than its target changed, such as
  // /dev/zero.
  if (!fs::is_symlink(fs::symlink_status(ini, ignored))) {
    fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write, ignored);
  }
}

}  // namespace kolv_test
