// Test helper: what an Ini/XmPlant.ini can be that must be answered at once and in little
// memory: files that exist but cannot be read as an ini (a named pipe, an endless device, a loop
// of links, a folder), and sparse files of 4 GiB, which are read as inis are, made in place, so
// that the library, the checker and the demo are each tried on the same table. POSIX only; the
// table owns nothing, and a made ini is the caller's (its folder's) to remove.
#ifndef KOLV_TESTS_SUPPORT_HOSTILE_INI_H
#define KOLV_TESTS_SUPPORT_HOSTILE_INI_H

#include <filesystem>
#include <ostream>
#include <vector>

namespace kolv_test {

struct HostileIni {
  const char* name;    // a few words, for the row's name
  const char* reason;  // the merge switch's answer (KOLVMergeSwitch::ReasonName): "on" or off
  // The code of the switch's last finding about it; nullptr for a row that turns merging on,
  // which names Advanced_Merge.xml, the default rules file of the home it is put in.
  const char* code;
  // The system refuses the open itself (so a checker's --ini calls it not readable).
  bool refusedAtOpen;
  // Refused only for a user without root's rights; such rows are skipped for root.
  bool needsRights;
  // Makes the file at `ini`, whose folder exists; throws std::runtime_error when it cannot.
  void (*make)(const std::filesystem::path& ini);
};

// Its name, for GoogleTest's listing of a row.
void PrintTo(const HostileIni& row, std::ostream* os);

// Every row.
const std::vector<HostileIni>& HostileInis();

// Gives the folder of `ini` and the file its rights back, so that both can be removed.
void RestoreRights(const std::filesystem::path& ini);

}  // namespace kolv_test

#endif
