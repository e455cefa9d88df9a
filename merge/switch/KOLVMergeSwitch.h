// The merge switch's decision with its reason: where the XMpLant home is, whether advanced
// merging is on and which rules file is in effect, and, for a reporter, every step taken on
// the way. KOLVAdvMergeInitialize maps the reason to its 0 or 1. Holds no state but the
// borrowed reporter (null for none): safe from several threads, as long as nobody changes the
// environment meanwhile.
#ifndef KOLV_MERGE_SWITCH_H
#define KOLV_MERGE_SWITCH_H

#include <cstddef>
#include <string>
#include <string_view>

#include "KOLVAdvMergeReporter.h"
#include "KOLVIniFile.h"
#include "KOLVIniScan.h"

class KOLVMergeSwitch {
 public:
  // Why merging is on or off. Every reason but kOn is a 0 of KOLVAdvMergeInitialize.
  enum class Reason {
    kOn,                  // rulesFilePath names the rules file
    kNoHome,              // neither variable leads to an existing home
    kIniUnreadable,       // Ini/XmPlant.ini exists but cannot be opened or read
    kNoKey,               // Ini/XmPlant.ini has no "Merge=" line in a [filter] section
    kNoDefaultRulesFile,  // no Ini/XmPlant.ini, and no Filter/Advanced_Merge.xml either
  };

  // Why no home was found, when none was.
  enum class HomeMiss {
    kNone,             // a home was found
    kOverrideMissing,  // XMpLantHomeOVERRIDE is set and names no existing path
    kNoVariable,       // neither variable is set
    kNoEntry,          // no entry of QABInstallPath leads to a home
  };

  struct Answer {
    Reason reason = Reason::kNoHome;
    std::string rulesFilePath;            // home + Filter folder part + file name; empty unless kOn
    HomeMiss homeMiss = HomeMiss::kNone;  // set when reason is kNoHome
  };

  // What the scan of an XmPlant.ini found.
  using IniScan = KOLVIniScan;

  // What the environment may hold. Each is far beyond what a real home needs; what passes one
  // is reported, and never costs more than the bound. XmPlant.ini has no bound: it is read as a
  // stream to its key line, in the memory of one piece (KOLVIniFile) and of the value.
  static constexpr std::size_t kMaxPathBytes = 4096;         // a longer path is taken as missing
  static constexpr unsigned long kMaxInstallEntries = 1000;  // QABInstallPath entries tried

  // Reports to `reporter` when it is not null.
  explicit KOLVMergeSwitch(KOLVAdvMergeReporter* reporter) : reporter_(reporter) {}

  // Reads the environment and the home's files anew. Throws only the allocator's exception.
  Answer Decide() const;

  // The scan of the XmPlant.ini that `file` has opened (KOLVIniScan::Of), told to this
  // switch's reporter; `iniPath` names it in reports. Throws only the allocator's exception.
  IniScan ScanIniFile(KOLVIniFile& file, const std::string& iniPath) const;

  // The same scan of XmPlant.ini text in memory; `iniPath` names the file in reports only.
  IniScan ScanIni(std::string_view ini, const std::string& iniPath) const;

  // A stable short name of the reason ("no-home"), for reports.
  static const char* ReasonName(Reason reason);

 private:
  std::string FindHome() const;
  std::string FindHomeInInstallPaths(const char* installPaths) const;
  static KOLVAdvMergeFinding EntryNote(unsigned long entry, std::string_view text,
                                       const std::string& candidate, bool exists);
  Answer DecideByIni(const std::string& home, const std::string& iniPath, KOLVIniFile& ini) const;
  Answer DecideByDefaultRulesFile(const std::string& home) const;

  KOLVAdvMergeReporter* reporter_;  // borrowed; null: nothing is reported or composed
};

#endif
