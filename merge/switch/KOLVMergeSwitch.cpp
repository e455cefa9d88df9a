// Home discovery and the merge switch, with the reasons behind their answers.
//
// The environment and XmPlant.ini are untrusted input: the ini is read once, through a
// non-blocking open of a regular file of bounded size, and a line of it is read whole up to its
// bound (so a long "Merge=" value is kept entire, and the tail of a long line can never pose as a
// line of its own such as a "[filter]" header); what passes a bound switches merging off with a
// finding, instead of being cut. Paths are composed as std::string, leaving it to the file
// system to say whether a path within the bound exists. Every call works on its own strings and
// file; the environment is read with getenv only.
//
// Each decision reports itself, where it is taken, to the observer when there is one; the
// texts of a report are composed only then, and the lint (KOLVIniLint) runs only then, so
// without an observer the switch does what it always did and nothing more.
#include "KOLVMergeSwitch.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "KOLVFindingKind.h"
#include "KOLVIniFile.h"
#include "KOLVIniLint.h"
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
constexpr char kFilterHeader[] = "[filter]";
constexpr char kMergeKey[] = "Merge=";

// Whether the file system reports the path, file or directory alike (file-status query). A path
// beyond the bound is not composed, and is taken as missing.
bool StatusExists(std::string_view path) {
  if (path.size() >= KOLVMergeSwitch::kMaxPathBytes) {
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
  return stat(std::string(path).c_str(), &status) == 0;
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

// Whether XmPlant.ini may exist: unless the system says that nothing is there, the ini decides.
// A link that leads nowhere or into a loop, and a file in a folder that may not be searched,
// are there for a user with other rights or another link target, so they switch merging off
// (the ini cannot be read) instead of letting the default rules file decide.
bool IniMayExist(const std::string& path) {
#if defined(_WIN32)
  if (_access(path.c_str(), 0) == 0) {
    return true;
  }
#else
  if (access(path.c_str(), F_OK) == 0) {
    return true;
  }
  struct stat status;
  if ((errno == ENOENT || errno == ENOTDIR) && lstat(path.c_str(), &status) == 0) {
    return true;  // a link that leads nowhere
  }
#endif
  return errno != ENOENT && errno != ENOTDIR && errno != ENAMETOOLONG;
}

using Kind = KOLVFindingKind;

// home + folder + separator + file: the form in which a file under the home is tested.
std::string PathUnderHome(const std::string& home, const char* folder, const char* file) {
  return home + folder + kPathSeparator + file;
}

// The system's words for an error, without the line end some systems add.
std::string Words(const std::error_code& error) {
  std::string words = error.message();
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.')) {
    words.pop_back();
  }
  return words;
}

// Why a file that exists was not read, for reports: code and message.
std::pair<Kind, std::string> WhyNotRead(const KOLVIniFile& file) {
  switch (file.GetStatus()) {
    case KOLVIniFile::Status::kCannotOpen:
      return {Kind::kIniUnreadable,
              "cannot be opened (" + Words(file.OpenError()) + "): advanced merging is off"};
    case KOLVIniFile::Status::kNotRegular:
      return {Kind::kIniUnreadable,
              "is not a regular file (a directory, a named pipe or a device): it is not read, "
              "and advanced merging is off"};
    case KOLVIniFile::Status::kTooLarge:
      return {Kind::kIniTooLarge, "is larger than " + std::to_string(KOLVIniFile::kMaxBytes) +
                                      " bytes, which no XmPlant.ini needs: it is not read, and "
                                      "advanced merging is off"};
    case KOLVIniFile::Status::kReadError:
    case KOLVIniFile::Status::kRead:
      break;
  }
  return {Kind::kIniUnreadable,
          "cannot be read (a read error, or the file changed while it was read): advanced "
          "merging is off"};
}

// --- the scan of XmPlant.ini ---

// The [filter]-section scan, one line at a time: each line's decision and, for an observer,
// the steps and the lint's findings about it.
class IniScanner {
 public:
  IniScanner(KOLVAdvMergeObserver* observer, const std::string& path)
      : observer_(observer), path_(path) {
    if (observer != nullptr) {
      lint_.emplace(*observer, path);
    }
  }

  // Takes the next line, without its line end; true when the scan ends there: at the key line,
  // whose value then is in scan, or at a bound, which makes the scan unreadable.
  bool Take(std::string_view line, KOLVMergeSwitch::IniScan& scan) {
    ++number_;
    if (line.size() > KOLVMergeSwitch::kMaxIniLineBytes) {
      return Refuse(scan, Kind::kIniLineTooLong, KOLVMergeSwitch::kMaxIniLineBytes + 1,
                    "the line is longer than " + std::to_string(KOLVMergeSwitch::kMaxIniLineBytes) +
                        " bytes, which no line of an XmPlant.ini needs: the file is not read "
                        "further, and advanced merging is off");
    }
    if (lint_) {
      lint_->CheckEncoding(number_, line);
    }
    if (!line.empty() && line.front() == '[') {
      if (observer_ != nullptr) {
        section_ = line;
      }
      if (inFilterSection_ && line != kFilterHeader) {
        KOLVTell(observer_,
                 [&] { return KOLVFileNote(path_, number_, "ends the filter section"); });
      }
      inFilterSection_ = false;
    }
    const std::size_t key = line.find(kMergeKey);
    if (inFilterSection_ && key != std::string_view::npos) {
      return TakeKeyLine(line, key, scan);
    }
    if (lint_) {
      lint_->CheckLineNotTaken(number_, line, key, section_, inFilterSection_);
    }
    if (line == kFilterHeader) {
      inFilterSection_ = true;
      sawFilterHeader_ = true;
      KOLVTell(observer_, [&] { return KOLVFileNote(path_, number_, "opens a filter section"); });
    } else if (lint_) {
      lint_->CheckHeaderNearMiss(number_, line);
    }
    return false;
  }

  void EndedWithoutKey() const {
    KOLVTell(observer_, [&] {
      std::string why = number_ == 0        ? "is empty"
                        : !sawFilterHeader_ ? "has no line that is exactly \"[filter]\""
                                            : "has no line with \"Merge=\" in a [filter] section";
      return KOLVFileWarning(Kind::kIniNoKey, path_, 0, 0,
                             why +
                                 ": advanced merging is off (when XmPlant.ini exists, the "
                                 "default rules file is not considered)");
    });
  }

 private:
  // The value is what follows the line's first "=", which need not be the key's.
  bool TakeKeyLine(std::string_view line, std::size_t key, KOLVMergeSwitch::IniScan& scan) {
    const std::size_t firstEquals = line.find('=');
    const std::string_view value = line.substr(firstEquals + 1);
    if (value.size() > KOLVMergeSwitch::kMaxValueBytes) {
      return Refuse(scan, Kind::kIniValueTooLong, firstEquals + 2,
                    "the value is longer than " + std::to_string(KOLVMergeSwitch::kMaxValueBytes) +
                        " bytes, more than any rules file's name: advanced merging is off");
    }
    scan.value = std::string(value);
    scan.line = number_;
    KOLVTell(observer_, [&] {
      return KOLVFileNote(
          path_, number_,
          "holds \"Merge=\" inside a filter section: the rules file is " + KOLVShown(value));
    });
    if (lint_) {
      lint_->CheckKeyLine(number_, line, key, value);
    }
    return true;
  }

  bool Refuse(KOLVMergeSwitch::IniScan& scan, Kind kind, unsigned long column,
              std::string message) const {
    scan.unreadable = true;
    scan.line = number_;
    KOLVTell(observer_,
             [&] { return KOLVFileWarning(kind, path_, number_, column, std::move(message)); });
    return true;
  }

  KOLVAdvMergeObserver* observer_;
  const std::string& path_;
  std::optional<KOLVIniLint> lint_;  // only while an observer listens
  unsigned long number_ = 0;         // the number of the line taken last
  bool inFilterSection_ = false;     // between a "[filter]" line and the next line opening "["
  bool sawFilterHeader_ = false;
  std::string section_;  // the last line opening "[", for reports
};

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
  const std::string iniPath = PathUnderHome(home, kIniFolder, kIniFile);
  if (IniMayExist(iniPath)) {
    return DecideByIni(home, iniPath);
  }
  KOLVTell(observer_, [&] {
    return KOLVFileNote(iniPath, 0, "does not exist: the default rules file decides");
  });
  return DecideByDefaultRulesFile(home);
}

// The XMpLant home, ending with a separator; empty when none is found. A set override decides
// alone, even when its path does not exist; a value that ends with a separator still gets one.
std::string KOLVMergeSwitch::FindHome() const {
  if (const char* overridePath = std::getenv(kOverrideVariable)) {
    if (!StatusExists(overridePath)) {
      KOLVTell(observer_, [&] {
        return KOLVVariableWarning(Kind::kOverrideMissing, kOverrideVariable,
                                   "names " + KOLVShown(overridePath) +
                                       ", which does not exist: there is no XMpLant home, and "
                                       "QABInstallPath is not tried");
      });
      return {};
    }
    const std::string home = overridePath + std::string(kPathSeparator);
    KOLVTell(observer_, [&] {
      return KOLVVariableNote(kOverrideVariable, "names " + KOLVShown(overridePath) +
                                                     ", which exists: the XMpLant home is " +
                                                     KOLVShown(home));
    });
    return home;
  }
  KOLVTell(observer_, [&] {
    return KOLVVariableNote(kOverrideVariable, "is not set: QABInstallPath is tried");
  });
  const char* installPaths = std::getenv(kInstallPathVariable);
  if (installPaths == nullptr) {
    KOLVTell(observer_, [&] {
      return KOLVVariableWarning(Kind::kNoHome, kInstallPathVariable,
                                 "is not set either: there is no XMpLant home");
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
      KOLVTell(observer_, [&] {
        return KOLVVariableWarning(
            Kind::kInstallListTooLong, kInstallPathVariable,
            "holds more than " + std::to_string(kMaxInstallEntries) +
                " entries, and none of those leads to an existing resources/XMpLant folder: the "
                "rest are not tried, and there is no XMpLant home");
      });
      return {};
    }
    const std::size_t end = rest.find(kListSeparator);
    const std::string_view text = rest.substr(0, end);
    const bool tooLong = text.size() + (sizeof kHomeSuffix - 1) >= kMaxPathBytes;
    const std::string candidate = tooLong ? std::string() : std::string(text) + kHomeSuffix;
    const bool exists = !tooLong && StatusExists(candidate);
    KOLVTell(observer_, [&] { return EntryNote(entry, text, candidate, exists); });
    if (exists) {
      return candidate;
    }
    if (end == std::string_view::npos) {
      KOLVTell(observer_, [&] {
        return KOLVVariableWarning(Kind::kNoHome, kInstallPathVariable,
                                   (entry == 1 ? std::string("its one entry leads to no existing")
                                               : "none of its " + std::to_string(entry) +
                                                     " entries leads to an existing") +
                                       " resources/XMpLant folder: there is no XMpLant home");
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
                                                     const std::string& iniPath) const {
  KOLVTell(observer_, [&] {
    return KOLVFileNote(iniPath, 0, "exists: it alone decides whether advanced merging is on");
  });
  const IniScan scan = ScanIniFile(KOLVIniFile(iniPath), iniPath);
  if (scan.unreadable) {
    return {Reason::kIniUnreadable, {}};
  }
  if (!scan.value) {
    return {Reason::kNoKey, {}};
  }
  // The home ends with a separator, so the reported path doubles it before "Filter"; that is
  // the form hosts receive. The named file's existence is not checked.
  Answer on{Reason::kOn, home + kFilterFolderPart + *scan.value};
  KOLVTell(observer_, [&] {
    return KOLVFileNote(iniPath, scan.line,
                        "advanced merging is on with " + KOLVShown(on.rulesFilePath) +
                            " (whether that file exists is not checked here)");
  });
  return on;
}

KOLVMergeSwitch::Answer KOLVMergeSwitch::DecideByDefaultRulesFile(const std::string& home) const {
  const std::string path = PathUnderHome(home, kFilterFolder, kDefaultRulesFile);
  if (!AccessExists(path)) {
    KOLVTell(observer_, [&] {
      return KOLVFileWarning(Kind::kNoRulesFile, path, 0, 0,
                             "does not exist, and neither does Ini/XmPlant.ini: advanced merging "
                             "is off");
    });
    return {Reason::kNoDefaultRulesFile, {}};
  }
  Answer on{Reason::kOn, home + kFilterFolderPart + kDefaultRulesFile};
  KOLVTell(observer_, [&] {
    return KOLVFileNote(path, 0,
                        "exists: advanced merging is on with " + KOLVShown(on.rulesFilePath));
  });
  return on;
}

KOLVMergeSwitch::IniScan KOLVMergeSwitch::ScanIniFile(const KOLVIniFile& file,
                                                      const std::string& iniPath) const {
  if (file.GetStatus() != KOLVIniFile::Status::kRead) {
    KOLVTell(observer_, [&] {
      auto [kind, message] = WhyNotRead(file);
      return KOLVFileWarning(kind, iniPath, 0, 0, std::move(message));
    });
    IniScan scan;
    scan.unreadable = true;
    return scan;
  }
  return ScanIni(file.Text(), iniPath);
}

KOLVMergeSwitch::IniScan KOLVMergeSwitch::ScanIni(std::string_view ini,
                                                  const std::string& iniPath) const {
  IniScan scan;
  IniScanner scanner(observer_, iniPath);
  for (std::size_t start = 0; start < ini.size();) {
    const std::size_t end = ini.find('\n', start);
    std::string_view line = ini.substr(start, end - start);
    start = end == std::string_view::npos ? ini.size() : end + 1;
    // XmPlant.ini is often written on Windows: a CR LF pair is one line end on every platform,
    // as Windows text mode reads it, and a lone CR stays an ordinary character.
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (scanner.Take(line, scan)) {
      return scan;
    }
  }
  scanner.EndedWithoutKey();
  return scan;
}
