// Home discovery and the merge switch, with the reasons behind their answers.
//
// Nothing here has a length limit: a line of XmPlant.ini is read whole however long it is (so a
// long "Merge=" value is kept entire, and the tail of a long line can never pose as a line of
// its own such as a "[filter]" header), and paths are composed as std::string, leaving it to the
// file system to say whether a very long path exists. Every call works on its own strings and
// file; the environment is read with getenv only.
//
// Each decision reports itself, where it is taken, to the observer when there is one; the
// texts of a report are composed only then, so without an observer the switch does what it
// always did and nothing more.
#include "KOLVMergeSwitch.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

#include "KOLVFindingKind.h"
#include "KOLVNearestName.h"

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
constexpr char kBlanks[] = " \t";
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr std::size_t kShownBytes = 80;  // longer texts are shortened in reports

// Whether the file system reports the path, file or directory alike (file-status query).
bool StatusExists(const std::string& path) {
#if defined(_WIN32)
  // The Windows runtime's _stat refuses a directory path with a trailing separator (other than
  // a root such as "C:\"), and every home candidate has one: query the path without them.
  std::string queried = path;
  while (queried.size() > 1 && (queried.back() == '\\' || queried.back() == '/') &&
         !(queried.size() == 3 && queried[1] == ':')) {
    queried.pop_back();
  }
  struct _stat status;
  return _stat(queried.c_str(), &status) == 0;
#else
  struct stat status;
  return stat(path.c_str(), &status) == 0;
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

// home + folder + separator + file: the form in which a file under the home is tested.
std::string PathUnderHome(const std::string& home, const char* folder, const char* file) {
  return home + folder + kPathSeparator + file;
}

// Reads the next line whole into line, without its line end. False at the end of the text.
// A read error throws std::ios_base::failure, so that a line cut short by an error is never
// taken for a whole one; the allocator's exception leaves as it is.
bool ReadLine(std::istream& ini, std::string& line) {
  if (!std::getline(ini, line)) {
    return false;
  }
  // XmPlant.ini is often written on Windows: a CR LF pair is one line end on every platform, as
  // Windows text mode reads it, and a lone CR stays an ordinary character. The file is read in
  // binary mode everywhere, so this is the one place that folds, for files and strings alike.
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return true;
}

// --- reports (composed only for an observer) ---

using Kind = KOLVFindingKind;

// Calls the observer, if any, with what `compose` makes.
template <typename Compose>
void Tell(KOLVAdvMergeObserver* observer, Compose compose) {
  if (observer != nullptr) {
    observer->Report(compose());
  }
}

KOLVAdvMergeFinding AboutFile(KOLVAdvMergeFinding::Severity severity, const char* code,
                              const std::string& file, unsigned long line, unsigned long column,
                              std::string message) {
  KOLVAdvMergeFinding finding;
  finding.severity = severity;
  finding.code = code;
  finding.file = file;
  finding.line = line;
  finding.column = column;
  finding.message = std::move(message);
  return finding;
}

KOLVAdvMergeFinding FileNote(const std::string& file, unsigned long line, std::string message) {
  return AboutFile(KOLVAdvMergeFinding::Severity::kNote, "", file, line, line != 0 ? 1 : 0,
                   std::move(message));
}

KOLVAdvMergeFinding FileWarning(Kind kind, const std::string& file, unsigned long line,
                                unsigned long column, std::string message) {
  return AboutFile(KOLVFindingKindOf(kind).severity, KOLVFindingKindOf(kind).code, file, line,
                   column, std::move(message));
}

KOLVAdvMergeFinding AboutVariable(KOLVAdvMergeFinding::Severity severity, const char* code,
                                  const char* variable, std::string message) {
  KOLVAdvMergeFinding finding;
  finding.severity = severity;
  finding.code = code;
  finding.variable = variable;
  finding.message = std::move(message);
  return finding;
}

KOLVAdvMergeFinding VariableNote(const char* variable, std::string message) {
  return AboutVariable(KOLVAdvMergeFinding::Severity::kNote, "", variable, std::move(message));
}

KOLVAdvMergeFinding VariableWarning(Kind kind, const char* variable, std::string message) {
  return AboutVariable(KOLVFindingKindOf(kind).severity, KOLVFindingKindOf(kind).code, variable,
                       std::move(message));
}

// The text in double quotes, with \" and \\ for those two and \xNN for control characters,
// shortened when long.
std::string Shown(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown = "\"";
  for (std::size_t i = 0; i < text.size() && i < kShownBytes; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      shown += {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
    } else if (c == '"' || c == '\\') {
      shown += {'\\', static_cast<char>(c)};
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown + (text.size() > kShownBytes ? "...\"" : "\"");
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// " (names are case-sensitive)" when the two differ in case only, else nothing.
std::string CaseNote(std::string_view written, std::string_view meant) {
  return written.size() == meant.size() && KOLVEditDistance(written, meant) == 0
             ? " (names are case-sensitive)"
             : "";
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// --- the scan of XmPlant.ini ---

// The [filter]-section scan, one line at a time: each line's decision and, for an observer,
// why the line was or was not taken.
class IniScanner {
 public:
  IniScanner(KOLVAdvMergeObserver* observer, const std::string& path)
      : observer_(observer), path_(path) {}

  // Takes the next line; true when it is the key line, whose value then is in scan.
  bool Take(const std::string& line, KOLVMergeSwitch::IniScan& scan) {
    ++number_;
    if (observer_ != nullptr) {
      CheckEncoding(line);
    }
    if (!line.empty() && line.front() == '[') {
      if (observer_ != nullptr) {
        section_ = line;
      }
      if (inFilterSection_ && line != kFilterHeader) {
        Tell(observer_, [&] { return FileNote(path_, number_, "ends the filter section"); });
      }
      inFilterSection_ = false;
    }
    const std::size_t key = line.find(kMergeKey);
    if (inFilterSection_ && key != std::string::npos) {
      // The value is what follows the line's first "=", which need not be the key's.
      scan.value = line.substr(line.find('=') + 1);
      scan.line = number_;
      if (observer_ != nullptr) {
        ExplainKeyLine(line, key, *scan.value);
      }
      return true;
    }
    if (observer_ != nullptr) {
      ExplainLineNotTaken(line, key);
    }
    if (line == kFilterHeader) {
      inFilterSection_ = true;
      sawFilterHeader_ = true;
      Tell(observer_, [&] { return FileNote(path_, number_, "opens a filter section"); });
    } else if (observer_ != nullptr) {
      ExplainHeaderNearMiss(line);
    }
    return false;
  }

  void ReadFailed() const {
    Tell(observer_, [&] {
      return FileWarning(Kind::kIniUnreadable, path_, number_ + 1, 0,
                         "cannot be read (a read error on line " + std::to_string(number_ + 1) +
                             "): advanced merging is off");
    });
  }

  void EndedWithoutKey() const {
    Tell(observer_, [&] {
      std::string why = number_ == 0        ? "is empty"
                        : !sawFilterHeader_ ? "has no line that is exactly \"[filter]\""
                                            : "has no line with \"Merge=\" in a [filter] section";
      return FileWarning(Kind::kIniNoKey, path_, 0, 0,
                         why +
                             ": advanced merging is off (when XmPlant.ini exists, the default "
                             "rules file is not considered)");
    });
  }

 private:
  void Warn(Kind kind, unsigned long column, std::string message) const {
    observer_->Report(FileWarning(kind, path_, number_, column, std::move(message)));
  }

  void CheckEncoding(const std::string& line) {
    if (number_ == 1 && (StartsWith(line, "\xFF\xFE") || StartsWith(line, "\xFE\xFF"))) {
      sawNul_ = true;
      Warn(Kind::kIniNotText, 1,
           "XmPlant.ini is UTF-16 (it begins with a UTF-16 byte order mark); it is read byte by "
           "byte, so no line can be \"[filter]\" or hold \"Merge=\": save it as plain text "
           "(UTF-8 without a byte order mark)");
    } else if (number_ == 1 && StartsWith(line, kUtf8Mark)) {
      Warn(Kind::kIniBom, 1,
           "XmPlant.ini begins with a UTF-8 byte order mark, which becomes part of the first "
           "line (a \"[filter]\" there is no header): save the file without a byte order mark");
    } else if (!sawNul_ && line.find('\0') != std::string::npos) {
      sawNul_ = true;
      Warn(Kind::kIniNotText, line.find('\0') + 1,
           "holds NUL bytes, so XmPlant.ini is probably UTF-16; it is read byte by byte, so no "
           "line can be \"[filter]\" or hold \"Merge=\": save it as plain text (UTF-8 without "
           "a byte order mark)");
    }
  }

  void ExplainKeyLine(const std::string& line, std::size_t key, const std::string& value) const {
    const std::size_t firstEquals = line.find('=');
    const unsigned long valueColumn = firstEquals + 2;
    observer_->Report(
        FileNote(path_, number_,
                 "holds \"Merge=\" inside a filter section: the rules file is " + Shown(value)));
    const std::string_view before = Trimmed(std::string_view(line).substr(0, key));
    if (!before.empty() && (before.front() == ';' || before.front() == '#')) {
      Warn(Kind::kIniComment, 1,
           "XmPlant.ini has no comment syntax: this line is the key line all the same, and "
           "names the rules file " +
               Shown(value));
    } else if (firstEquals < key) {
      Warn(Kind::kIniValueAfterFirstEquals, valueColumn,
           "the value is everything behind the first \"=\" of the line, not behind \"Merge=\": " +
               Shown(value));
    } else if (!before.empty()) {
      Warn(Kind::kIniKeyInsideLine, key + 1,
           "\"Merge=\" is found inside " + Shown(line.substr(0, key + 6)) +
               ": this line is taken as the key line");
    }
    if (!value.empty() && (value.front() == '"' || value.front() == '\'' || value.back() == '"' ||
                           value.back() == '\'')) {
      Warn(Kind::kIniQuotedValue, valueColumn,
           "quotes are not removed: they become part of the rules file's name " + Shown(value));
    }
    if (!value.empty() && (std::string_view(kBlanks).find(value.front()) != std::string::npos ||
                           std::string_view(kBlanks).find(value.back()) != std::string::npos)) {
      Warn(Kind::kIniValueBlanks, valueColumn,
           "blanks around the value are not removed: they become part of the rules file's "
           "name " +
               Shown(value));
    }
    if (value.empty()) {
      Warn(Kind::kIniEmptyValue, valueColumn,
           "the value is empty: the rules file's path names the Filter folder itself");
    }
  }

  // A line that was not the key line: says so when it looks as if it was meant to be one.
  void ExplainLineNotTaken(const std::string& line, std::size_t key) const {
    if (key != std::string::npos) {
      Warn(Kind::kIniKeyOutsideFilter, key + 1,
           section_.empty() ? "\"Merge=\" before any section header: not read"
                            : "\"Merge=\" in section " + Shown(section_) +
                                  ", not in a [filter] section: not read");
      return;
    }
    const std::size_t equals = line.find('=');
    if (!inFilterSection_ || equals == std::string::npos) {
      return;
    }
    const std::string_view name = std::string_view(line).substr(0, equals);
    if (Trimmed(name) == "Merge") {
      Warn(Kind::kIniKeyMisspelled, 1,
           Shown(line.substr(0, equals + 1)) +
               " is not the key: the key is exactly \"Merge=\", with no blank before \"=\"");
    } else if (KOLVNearestName(Trimmed(name), {"Merge"}) != nullptr) {
      Warn(Kind::kIniKeyMisspelled, 1,
           Shown(line.substr(0, equals + 1)) + " is not the key" +
               CaseNote(Trimmed(name), "Merge") + ": did you mean \"Merge=\"?");
    }
  }

  void ExplainHeaderNearMiss(const std::string& line) const {
    std::string_view text = line;
    const bool marked = number_ == 1 && StartsWith(text, kUtf8Mark);
    if (marked) {
      text.remove_prefix(3);
    }
    text = Trimmed(text);
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
      return;
    }
    if (text == kFilterHeader) {
      if (!marked || text.size() + 3 != line.size()) {
        Warn(Kind::kIniSectionMisspelled, 1,
             Shown(line) +
                 " is not the header \"[filter]\": the line must be exactly "
                 "\"[filter]\", with no blank before or behind");
      }
      return;
    }
    if (KOLVNearestName(text.substr(1, text.size() - 2), {"filter"}) != nullptr) {
      Warn(Kind::kIniSectionMisspelled, 1,
           Shown(line) + " is not the header \"[filter]\"" + CaseNote(text, kFilterHeader) +
               ": did you mean \"[filter]\"?");
    }
  }

  KOLVAdvMergeObserver* observer_;
  const std::string& path_;
  unsigned long number_ = 0;      // the number of the line taken last
  bool inFilterSection_ = false;  // between a "[filter]" line and the next line opening "["
  bool sawFilterHeader_ = false;
  bool sawNul_ = false;  // the file's encoding was reported already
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
  if (AccessExists(iniPath)) {
    return DecideByIni(home, iniPath);
  }
  Tell(observer_,
       [&] { return FileNote(iniPath, 0, "does not exist: the default rules file decides"); });
  return DecideByDefaultRulesFile(home);
}

// The XMpLant home, ending with a separator; empty when none is found. A set override decides
// alone, even when its path does not exist; a value that ends with a separator still gets one.
std::string KOLVMergeSwitch::FindHome() const {
  if (const char* overridePath = std::getenv(kOverrideVariable)) {
    std::string home(overridePath);
    if (!StatusExists(home)) {
      Tell(observer_, [&] {
        return VariableWarning(Kind::kOverrideMissing, kOverrideVariable,
                               "names " + Shown(home) +
                                   ", which does not exist: there is no XMpLant home, and "
                                   "QABInstallPath is not tried");
      });
      return {};
    }
    home += kPathSeparator;
    Tell(observer_, [&] {
      return VariableNote(
          kOverrideVariable,
          "names " + Shown(overridePath) + ", which exists: the XMpLant home is " + Shown(home));
    });
    return home;
  }
  Tell(observer_,
       [&] { return VariableNote(kOverrideVariable, "is not set: QABInstallPath is tried"); });
  const char* installPaths = std::getenv(kInstallPathVariable);
  if (installPaths == nullptr) {
    Tell(observer_, [&] {
      return VariableWarning(Kind::kNoHome, kInstallPathVariable,
                             "is not set either: there is no XMpLant home");
    });
    return {};
  }
  return FindHomeInInstallPaths(installPaths);
}

std::string KOLVMergeSwitch::FindHomeInInstallPaths(const char* installPaths) const {
  // Every entry counts, empty ones too; entries are neither trimmed nor unquoted.
  std::string_view rest(installPaths);
  for (unsigned entry = 1;; ++entry) {
    const std::size_t end = rest.find(kListSeparator);
    const std::string_view text = rest.substr(0, end);
    std::string candidate(text);
    candidate += kHomeSuffix;
    const bool exists = StatusExists(candidate);
    Tell(observer_, [&] {
      std::string message = "entry " + std::to_string(entry) + " " + Shown(text) + ": " +
                            Shown(candidate) +
                            (exists ? " exists: it is the XMpLant home" : " does not exist");
      if (text.empty()) {
        message += " (an empty entry names a path from the root)";
      } else if (!exists && Trimmed(text).size() != text.size()) {
        message += " (entries are not trimmed)";
      } else if (!exists && (text.front() == '"' || text.back() == '"')) {
        message += " (entries are not unquoted)";
      }
      return VariableNote(kInstallPathVariable, message);
    });
    if (exists) {
      return candidate;
    }
    if (end == std::string_view::npos) {
      Tell(observer_, [&] {
        return VariableWarning(Kind::kNoHome, kInstallPathVariable,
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

// XmPlant.ini exists, so it decides alone: there is no fallback to the default rules file.
KOLVMergeSwitch::Answer KOLVMergeSwitch::DecideByIni(const std::string& home,
                                                     const std::string& iniPath) const {
  Tell(observer_, [&] {
    return FileNote(iniPath, 0, "exists: it alone decides whether advanced merging is on");
  });
  std::ifstream ini(iniPath, std::ios::binary);
  if (!ini.is_open()) {
    Tell(observer_, [&] {
      return FileWarning(Kind::kIniUnreadable, iniPath, 0, 0,
                         "cannot be opened: advanced merging is off");
    });
    return {Reason::kIniUnreadable, {}};
  }
  const IniScan scan = ScanIni(ini, iniPath);
  if (scan.unreadable) {
    return {Reason::kIniUnreadable, {}};
  }
  if (!scan.value) {
    return {Reason::kNoKey, {}};
  }
  // The home ends with a separator, so the reported path doubles it before "Filter"; that is
  // the form hosts receive. The named file's existence is not checked.
  Answer on{Reason::kOn, home + kFilterFolderPart + *scan.value};
  Tell(observer_, [&] {
    return FileNote(iniPath, scan.line,
                    "advanced merging is on with " + Shown(on.rulesFilePath) +
                        " (whether that file exists is not checked here)");
  });
  return on;
}

KOLVMergeSwitch::Answer KOLVMergeSwitch::DecideByDefaultRulesFile(const std::string& home) const {
  const std::string path = PathUnderHome(home, kFilterFolder, kDefaultRulesFile);
  if (!AccessExists(path)) {
    Tell(observer_, [&] {
      return FileWarning(Kind::kNoRulesFile, path, 0, 0,
                         "does not exist, and neither does Ini/XmPlant.ini: advanced merging "
                         "is off");
    });
    return {Reason::kNoDefaultRulesFile, {}};
  }
  Answer on{Reason::kOn, home + kFilterFolderPart + kDefaultRulesFile};
  Tell(observer_, [&] {
    return FileNote(path, 0, "exists: advanced merging is on with " + Shown(on.rulesFilePath));
  });
  return on;
}

KOLVMergeSwitch::IniScan KOLVMergeSwitch::ScanIni(std::istream& ini,
                                                  const std::string& iniPath) const {
  IniScan scan;
  IniScanner scanner(observer_, iniPath);
  std::string line;
  try {
    // A read error throws, and so never passes for the end of the file.
    ini.exceptions(std::ios::badbit);
    while (ReadLine(ini, line)) {
      if (scanner.Take(line, scan)) {
        return scan;
      }
    }
  } catch (const std::ios_base::failure&) {
    scanner.ReadFailed();
    scan.unreadable = true;
    return scan;
  }
  scanner.EndedWithoutKey();
  return scan;
}
