// Home discovery and the merge switch, with the reasons behind their answers.
//
// The environment and XmPlant.ini are untrusted input. The ini is opened once, without waiting
// (a named pipe or a device in its place is answered at once), and read by its scan
// (KOLVIniScan). Paths are composed as std::string, leaving it to the file system to say whether
// a path within the bound exists. Every call works on its own strings and file; the environment
// is read with getenv only.
//
// Each decision reports itself, where it is taken, to the reporter when there is one; the
// texts of a report are composed only then, and the lint (KOLVIniLint) runs only then, so
// without a reporter the switch does what it always did and nothing more.
#include "KOLVMergeSwitch.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "KOLVIniFile.h"
#include "KOLVSwitchReport.h"
#include "KOLVTextPieces.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Module constants, constant-initialised: loading the library runs no code for them.
#if defined(_WIN32)
constexpr char kPathSeparator[] = "\\";
constexpr char kHomeSuffix[] = "\\resources\\XMpLant\\";
constexpr char kFilterFolderPart[] = "\\Filter\\";
#else
constexpr char kPathSeparator[] = "/";
constexpr char kHomeSuffix[] = "/resources/XMpLant/";
constexpr char kFilterFolderPart[] = "/Filter/";
#endif
constexpr char kListSeparator[] = ";";
constexpr char kOverrideVariable[] = "XMpLantHomeOVERRIDE";
constexpr char kInstallPathVariable[] = "QABInstallPath";
constexpr char kIniFolder[] = "Ini";
constexpr char kIniFile[] = "XmPlant.ini";
constexpr char kFilterFolder[] = "Filter";
constexpr char kDefaultRulesFile[] = "Advanced_Merge.xml";

// Whether the file system reports the path, file or directory alike (file-status query). A path
// beyond the bound is taken as missing without a look.
bool StatusExists(const char* path) {
  if (strnlen(path, KOLVMergeSwitch::kMaxPathBytes) >= KOLVMergeSwitch::kMaxPathBytes) {
    return false;
  }
#if defined(_WIN32)
  // The Windows runtime's _stat refuses a directory path with a trailing separator (other than
  // a root such as "C:\"), and every home candidate has one: query the path without them.
  std::string queried(path);
  while (queried.size() > 1 && (queried.back() == '\\' || queried.back() == '/') &&
         !(queried.size() == 3 && queried[1] == ':')) {
    queried.pop_back();
  }
  struct _stat status;
  return _stat(queried.c_str(), &status) == 0;
#else
  struct stat status;
  return stat(path, &status) == 0;
#endif
}

// Whether the path exists (access test for existence only; rights are not examined).
bool AccessExists(const std::string& path) {
#if defined(_WIN32)
  return _access(path.c_str(), 0) == 0;
#else
  return access(path.c_str(), F_OK) == 0;
#endif
}

using Kind = KOLVFindingKind;
namespace slot = kolv_slot;

// The pieces joined, in one allocation: the switch composes its paths so.
std::string Joined(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) {
    size += piece.size();
  }
  std::string joined;
  joined.reserve(size);
  for (const std::string_view piece : pieces) {
    joined.append(piece);
  }
  return joined;
}

// home + folder + separator + file: the form in which a file under the home is tested.
std::string PathUnderHome(const std::string& home, const char* folder, const char* file) {
  return Joined({home, folder, kPathSeparator, file});
}

// home + folder part + file: the form in which the rules file's path is reported.
std::string ReportedPath(const std::string& home, std::string_view file) {
  return Joined({home, kFilterFolderPart, file});
}

}  // namespace

const char* KOLVMergeSwitch::ReasonName(Reason reason) {
  switch (reason) {
    case Reason::kOn:
      return "on";
    case Reason::kNoHome:
      return "no-home";
    case Reason::kIniUnreadable:
      return "ini-unreadable";
    case Reason::kNoKey:
      return "ini-no-key";
    case Reason::kNoDefaultRulesFile:
      return "no-rules-file";
  }
  return "";
}

KOLVMergeSwitch::Answer KOLVMergeSwitch::Decide() const {
  const std::string home = FindHome();
  if (home.empty()) {
    // A set override decides alone (see FindHome); without it, the install list decides.
    return {Reason::kNoHome,
            {},
            std::getenv(kOverrideVariable) != nullptr      ? HomeMiss::kOverrideMissing
            : std::getenv(kInstallPathVariable) != nullptr ? HomeMiss::kNoEntry
                                                           : HomeMiss::kNoVariable};
  }
  // Opened at once: the open also tells whether the ini exists. Unless the system says that
  // nothing is there, the ini decides: a link that leads nowhere or into a loop, and a file in
  // a folder that may not be searched, are there for a user with other rights or another link
  // target, so they switch merging off (the ini cannot be read) instead of letting the default
  // rules file decide.
  const std::string iniPath = PathUnderHome(home, kIniFolder, kIniFile);
  KOLVIniFile ini(iniPath);
  if (ini.GetStatus() != KOLVIniFile::Status::kAbsent) {
    return DecideByIni(home, iniPath, ini);
  }
  KOLVTell(reporter_, [&] {
    return KOLVFileNote(iniPath, 0, "does not exist: the default rules file decides");
  });
  return DecideByDefaultRulesFile(home);
}

// The XMpLant home, ending with a separator; empty when none is found. A set override decides
// alone, even when its path does not exist; a value that ends with a separator still gets one.
std::string KOLVMergeSwitch::FindHome() const {
  if (const char* overridePath = std::getenv(kOverrideVariable)) {
    if (!StatusExists(overridePath)) {
      KOLVTell(reporter_, [&] {
        return KOLVOfVariable(
            KOLVFindingOf<Kind::kOverrideMissing>(slot::kPath = KOLVShown(overridePath)),
            kOverrideVariable);
      });
      return {};
    }
    const std::string home = Joined({overridePath, kPathSeparator});
    KOLVTell(reporter_, [&] {
      return KOLVVariableNote(kOverrideVariable, "names " + KOLVShown(overridePath) +
                                                     ", which exists: the XMpLant home is " +
                                                     KOLVShown(home));
    });
    return home;
  }
  KOLVTell(reporter_, [&] {
    return KOLVVariableNote(kOverrideVariable, "is not set: QABInstallPath is tried");
  });
  const char* installPaths = std::getenv(kInstallPathVariable);
  if (installPaths == nullptr) {
    KOLVTell(reporter_, [&] {
      return KOLVOfVariable(KOLVFindingOf<Kind::kNoHome>(slot::kEntries = 0), kInstallPathVariable);
    });
    return {};
  }
  return FindHomeInInstallPaths(installPaths);
}

// Tries the entries up to the bound; an entry too long to make a path within the bound is not
// composed, as no such path can exist.
std::string KOLVMergeSwitch::FindHomeInInstallPaths(const char* installPaths) const {
  // Every entry counts, empty ones too; entries are neither trimmed nor unquoted.
  std::string_view rest(installPaths);
  for (unsigned long entry = 1;; ++entry) {
    if (entry > kMaxInstallEntries) {
      KOLVTell(reporter_, [&] {
        return KOLVOfVariable(
            KOLVFindingOf<Kind::kInstallListTooLong>(slot::kEntries = kMaxInstallEntries),
            kInstallPathVariable);
      });
      return {};
    }
    const std::size_t end = rest.find(kListSeparator);
    const std::string_view text = rest.substr(0, end);
    const bool tooLong = text.size() + (sizeof kHomeSuffix - 1) >= kMaxPathBytes;
    const std::string candidate = tooLong ? std::string() : std::string(text) + kHomeSuffix;
    const bool exists = !tooLong && StatusExists(candidate.c_str());
    KOLVTell(reporter_, [&] { return EntryNote(entry, text, candidate, exists); });
    if (exists) {
      return candidate;
    }
    if (end == std::string_view::npos) {
      KOLVTell(reporter_, [&] {
        return KOLVOfVariable(KOLVFindingOf<Kind::kNoHome>(slot::kEntries = entry),
                              kInstallPathVariable);
      });
      return {};
    }
    rest.remove_prefix(end + 1);
  }
}

// What one entry of QABInstallPath led to; `candidate` is empty for an entry too long to try.
KOLVAdvMergeFinding KOLVMergeSwitch::EntryNote(unsigned long entry, std::string_view text,
                                               const std::string& candidate, bool exists) {
  std::string message = "entry " + std::to_string(entry) + " " + KOLVShown(text) + ": ";
  if (candidate.empty()) {
    message +=
        "too long to name a path of at most " + std::to_string(kMaxPathBytes) + " bytes: not tried";
  } else {
    message +=
        KOLVShown(candidate) + (exists ? " exists: it is the XMpLant home" : " does not exist");
  }
  if (text.empty()) {
    message += " (an empty entry names a path from the root)";
  } else if (!exists && KOLVTrimmed(text).size() != text.size()) {
    message += " (entries are not trimmed)";
  } else if (!exists && (text.front() == '"' || text.back() == '"')) {
    message += " (entries are not unquoted)";
  }
  return KOLVVariableNote(kInstallPathVariable, message);
}

// XmPlant.ini exists, so it decides alone: there is no fallback to the default rules file.
KOLVMergeSwitch::Answer KOLVMergeSwitch::DecideByIni(const std::string& home,
                                                     const std::string& iniPath,
                                                     KOLVIniFile& ini) const {
  KOLVTell(reporter_, [&] {
    return KOLVFileNote(iniPath, 0, "exists: it alone decides whether advanced merging is on");
  });
  const IniScan scan = ScanIniFile(ini, iniPath);
  if (scan.unreadable) {
    return {Reason::kIniUnreadable, {}};
  }
  if (!scan.value) {
    return {Reason::kNoKey, {}};
  }
  // The home ends with a separator, so the reported path doubles it before "Filter"; that is
  // the form hosts receive. The named file's existence is not checked.
  Answer on{Reason::kOn, ReportedPath(home, *scan.value)};
  KOLVTell(reporter_, [&] {
    return KOLVFileNote(iniPath, scan.line,
                        "advanced merging is on with " + KOLVShown(on.rulesFilePath) +
                            " (whether that file exists is not checked here)");
  });
  return on;
}

KOLVMergeSwitch::Answer KOLVMergeSwitch::DecideByDefaultRulesFile(const std::string& home) const {
  const std::string path = PathUnderHome(home, kFilterFolder, kDefaultRulesFile);
  if (!AccessExists(path)) {
    KOLVTell(reporter_,
             [&] { return KOLVInFile(KOLVFindingOf<Kind::kNoRulesFile>(), path, 0, 0); });
    return {Reason::kNoDefaultRulesFile, {}};
  }
  Answer on{Reason::kOn, ReportedPath(home, kDefaultRulesFile)};
  KOLVTell(reporter_, [&] {
    return KOLVFileNote(path, 0,
                        "exists: advanced merging is on with " + KOLVShown(on.rulesFilePath));
  });
  return on;
}

KOLVMergeSwitch::IniScan KOLVMergeSwitch::ScanIniFile(KOLVIniFile& file,
                                                      const std::string& iniPath) const {
  return KOLVIniScan::Of(file, iniPath, reporter_);
}

KOLVMergeSwitch::IniScan KOLVMergeSwitch::ScanIni(std::string_view ini,
                                                  const std::string& iniPath) const {
  KOLVIniFile text(ini);
  return ScanIniFile(text, iniPath);
}
