// The merge switch's decision with its reason: where the XMpLant home is, whether advanced
// merging is on and which rules file is in effect, and, for an observer, every step taken on
// the way. KOLVAdvMergeInitialize maps the reason to its 0 or 1. Holds no state but the
// borrowed observer (null for none): safe from several threads, as long as nobody changes the
// environment meanwhile.
#ifndef KOLV_MERGE_SWITCH_H
#define KOLV_MERGE_SWITCH_H

#include <istream>
#include <optional>
#include <string>

#include "KOLVAdvMergeObserver.h"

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
  struct IniScan {
    std::optional<std::string> value;  // the key's value; nullopt when no line qualifies
    unsigned long line = 0;            // the key line's number, or the line a read failed on
    bool unreadable = false;           // reading failed before a key line was found
  };

  // Reports to `observer` when it is not null.
  explicit KOLVMergeSwitch(KOLVAdvMergeObserver* observer) : observer_(observer) {}

  // Reads the environment and the home's files anew. Throws only the allocator's exception.
  Answer Decide() const;

  // Scans XmPlant.ini text from `ini` for the rules-file name; `iniPath` names the file in
  // reports only. Reads no further than the key line. Throws only the allocator's exception.
  IniScan ScanIni(std::istream& ini, const std::string& iniPath) const;

  // A stable short name of the reason ("no-home"), for reports.
  static const char* ReasonName(Reason reason);

 private:
  std::string FindHome() const;
  std::string FindHomeInInstallPaths(const char* installPaths) const;
  Answer DecideByIni(const std::string& home, const std::string& iniPath) const;
  Answer DecideByDefaultRulesFile(const std::string& home) const;

  KOLVAdvMergeObserver* observer_;  // borrowed; null: nothing is reported or composed
};

#endif
