// Home discovery and the merge switch, with the reasons behind their answers.
//
// The environment and XmPlant.ini are untrusted input. The ini is opened once, without waiting
// (a named pipe or a device in its place is answered at once), and read as a stream of pieces
// up to its key line, as the runtime's line reading would: a file or a line of any size is read
// in the memory of one piece, a long line is one line (its tail never poses as a line of its own
// such as a "[filter]" header), and a long "Merge=" value is kept entire. Paths are composed as
// std::string, leaving it to the file system to say whether a path within the bound exists.
// Every call works on its own strings and file; the environment is read with getenv only.
//
// Each decision reports itself, where it is taken, to the reporter when there is one; the
// texts of a report are composed only then, and the lint (KOLVIniLint) runs only then, so
// without a reporter the switch does what it always did and nothing more.
#include "KOLVMergeSwitch.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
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

// The system's words for an error, without the line end some systems add.
std::string Words(const std::error_code& error) {
  std::string words = error.message();
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.')) {
    words.pop_back();
  }
  return words;
}

// Why a file that exists was not opened, for reports.
std::string WhyNotOpened(const KOLVIniFile& file) {
  if (file.GetStatus() == KOLVIniFile::Status::kNotRegular) {
    return "is not a regular file (a directory, a named pipe or a device): it is not read, and "
           "advanced merging is off";
  }
  return "cannot be opened (" + Words(file.OpenError()) + "): advanced merging is off";
}

// --- the scan of XmPlant.ini ---

// The [filter]-section scan over the pieces of the ini as they are read: each line's decision
// and, for a reporter, the steps and the lint's findings about it. Of a line only what the
// scan needs is kept, so that a line of any length costs no more than a piece: its first bytes
// (a "[filter]" header is short; the lint looks at more), and for a line inside a filter
// section the text behind its first "=", which becomes the value once the line proves to hold
// "Merge=". That text is kept up to kMaxKeptBytes; past them it is dropped, and read again from
// the file in the rare case that the line proves to be the key line. The key line's value is
// kept whole, as it is the answer.
//
// A NUL byte ends the text of its line, as it ends the string that a C runtime's line reading
// gives: nothing behind it on that line is searched, is part of a value or makes a header.
class IniScanner {
 public:
  IniScanner(KOLVAdvMergeReporter* reporter, const std::string& path)
      : reporter_(reporter),
        path_(path),
        headBytes_(reporter != nullptr ? kLintLineBytes : sizeof kFilterHeader) {
    if (reporter != nullptr) {
      lint_.emplace(*reporter, path);
    }
  }

  // Reads `file` up to its key line or its end.
  KOLVMergeSwitch::IniScan Scan(KOLVIniFile& file) {
    KOLVMergeSwitch::IniScan scan;
    std::string_view piece;
    std::uint64_t offset = 0;  // of the piece in the file
    bool inLine = false;       // a line has begun and has not ended
    while (file.Next(piece)) {
      for (std::size_t at = 0; at < piece.size();) {
        const void* lineEnd = std::memchr(piece.data() + at, '\n', piece.size() - at);
        const std::size_t end =
            lineEnd != nullptr ? static_cast<const char*>(lineEnd) - piece.data() : piece.size();
        if (!inLine) {
          Begin(offset + at);
          inLine = true;
        }
        Take(piece.substr(at, end - at));
        if (line_.key != std::string::npos && line_.behindDropped && !ReadValueAgain(file)) {
          return Unreadable(scan);
        }
        if (line_.key != std::string::npos &&
            (line_.behindDropped || lineEnd != nullptr || line_.textLength != std::string::npos)) {
          End(scan);  // the value is complete
          return scan;
        }
        at = end;
        if (lineEnd != nullptr) {
          ++at;
          inLine = false;
          End(scan);
        }
      }
      offset += piece.size();
    }
    if (file.GetStatus() == KOLVIniFile::Status::kReadError) {
      return Unreadable(scan);
    }
    if (inLine && End(scan)) {
      return scan;
    }
    EndedWithoutKey();
    return scan;
  }

 private:
  // What the lint looks at of each line; the key line's value is kept whole all the same.
  static constexpr std::size_t kLintLineBytes = 64 * 1024;
  // What is kept of the text behind the first "=" of a line that may yet hold the key.
  static constexpr std::size_t kMaxKeptBytes = 64 * 1024;
  static constexpr std::string_view kKeyName{kMergeKey, sizeof kMergeKey - 2};  // "Merge"

  // The line being read.
  struct Line {
    std::uint64_t start = 0;                     // the offset of its first byte in the ini
    std::size_t length = 0;                      // its bytes so far, its line end not counted
    std::size_t textLength = std::string::npos;  // where a NUL ended its text; npos: none did
    bool searched = false;  // inside a filter section and not opening "[": may hold the key
    std::string head;       // its first bytes, up to headBytes_
    std::size_t equals = std::string::npos;  // the position of the text's first "="
    std::size_t key = std::string::npos;     // the position of "Merge=", once found
    std::string behind;                      // the text behind the first "=", as far as kept
    bool behindDropped = false;              // it passed kMaxKeptBytes before "Merge=" came
    std::string tail;  // the last few bytes of text, for a "Merge" split from its "="
  };

  void Begin(std::uint64_t start) {
    ++number_;
    line_ = Line();
    line_.start = start;
  }

  // Takes the next bytes of the line, none of them its line end.
  void Take(std::string_view bytes) {
    if (line_.length == 0 && !bytes.empty()) {
      line_.searched = inFilterSection_ && bytes.front() != '[';
    }
    if (line_.head.size() < headBytes_) {
      line_.head.append(bytes.substr(0, headBytes_ - line_.head.size()));
    }
    std::string_view text;
    if (line_.textLength == std::string::npos) {
      const void* nul = std::memchr(bytes.data(), '\0', bytes.size());
      text = nul != nullptr ? bytes.substr(0, static_cast<const char*>(nul) - bytes.data()) : bytes;
      if (nul != nullptr) {
        line_.textLength = line_.length + text.size();
      }
    }
    if (line_.searched && !text.empty()) {
      Search(text, line_.length);
    }
    line_.length += bytes.size();
  }

  // Looks for "Merge=" in the line's next text, which starts at `column`, and keeps what
  // follows the first "=".
  void Search(std::string_view text, std::size_t column) {
    if (line_.key != std::string::npos) {
      line_.behind.append(text);
      return;
    }
    for (std::size_t from = 0;;) {
      const void* found = std::memchr(text.data() + from, '=', text.size() - from);
      const std::size_t at =
          found != nullptr ? static_cast<const char*>(found) - text.data() : text.size();
      if (line_.equals != std::string::npos) {
        KeepBehind(text.substr(from, at - from + (found != nullptr ? 1 : 0)));
      }
      if (found == nullptr) {
        break;
      }
      if (line_.equals == std::string::npos) {
        line_.equals = column + at;
      }
      if (NameBefore(text, at)) {
        line_.key = column + at - kKeyName.size();
        if (!line_.behindDropped) {
          line_.behind.append(text.substr(at + 1));
        }
        return;
      }
      from = at + 1;
    }
    KeepTail(text);
  }

  // Whether "Merge" stands right before text[at], in this text or in the tail before it.
  bool NameBefore(std::string_view text, std::size_t at) const {
    if (at >= kKeyName.size()) {
      return text.substr(at - kKeyName.size(), kKeyName.size()) == kKeyName;
    }
    const std::size_t fromTail = kKeyName.size() - at;
    return line_.tail.size() >= fromTail &&
           std::string_view(line_.tail).substr(line_.tail.size() - fromTail) ==
               kKeyName.substr(0, fromTail) &&
           text.substr(0, at) == kKeyName.substr(fromTail);
  }

  void KeepTail(std::string_view text) {
    if (text.size() >= kKeyName.size()) {
      line_.tail.assign(text.substr(text.size() - kKeyName.size()));
    } else {
      line_.tail.append(text);
      line_.tail.erase(
          0, line_.tail.size() > kKeyName.size() ? line_.tail.size() - kKeyName.size() : 0);
    }
  }

  void KeepBehind(std::string_view text) {
    if (line_.behindDropped) {
      return;
    }
    if (line_.behind.size() + text.size() > kMaxKeptBytes) {
      line_.behindDropped = true;
      std::string().swap(line_.behind);
      return;
    }
    line_.behind.append(text);
  }

  // Reads the key line's value anew, from behind its first "=" to the end of its text.
  bool ReadValueAgain(KOLVIniFile& file) {
    line_.behind.clear();
    if (!file.Seek(line_.start + line_.equals + 1)) {
      return false;
    }
    std::string_view piece;
    while (file.Next(piece)) {
      const std::size_t end = piece.find_first_of(std::string_view("\n\0", 2));
      line_.behind.append(piece.substr(0, end));
      if (end != std::string_view::npos) {
        if (piece[end] == '\0') {
          line_.textLength = line_.equals + 1 + line_.behind.size();
        }
        return true;
      }
    }
    return file.GetStatus() != KOLVIniFile::Status::kReadError;
  }

  // The line is complete, or its value is: its decision. True when it is the key line.
  bool End(KOLVMergeSwitch::IniScan& scan) {
    const bool cut = line_.textLength != std::string::npos;
    // The text as far as the head holds it; a CR right before the line end is part of it.
    std::string_view text = std::string_view(line_.head).substr(0, line_.textLength);
    const bool whole =
        cut ? line_.head.size() >= line_.textLength : line_.head.size() == line_.length;
    if (!cut && whole && !text.empty() && text.back() == '\r') {
      text.remove_suffix(1);
    }
    if (lint_) {
      lint_->CheckEncoding(number_, line_.head, line_.textLength);
    }
    const bool isHeader = !cut && text == kFilterHeader;
    if (!text.empty() && text.front() == '[') {
      if (reporter_ != nullptr) {
        section_ = text;
      }
      if (inFilterSection_ && !isHeader) {
        KOLVTell(reporter_,
                 [&] { return KOLVFileNote(path_, number_, "ends the filter section"); });
      }
      inFilterSection_ = false;
    }
    if (line_.key != std::string::npos) {
      TakeKeyLine(text, cut, scan);
      return true;
    }
    if (lint_) {
      lint_->CheckLineNotTaken(number_, text, text.find(kMergeKey), section_, inFilterSection_);
    }
    if (isHeader) {
      inFilterSection_ = true;
      sawFilterHeader_ = true;
      KOLVTell(reporter_, [&] { return KOLVFileNote(path_, number_, "opens a filter section"); });
    } else if (lint_ && whole) {
      lint_->CheckHeaderNearMiss(number_, text);
    }
    return false;
  }

  // The value is what follows the line's first "=", which need not be the key's.
  void TakeKeyLine(std::string_view text, bool cut, KOLVMergeSwitch::IniScan& scan) {
    std::string& value = line_.behind;
    if (!cut && !value.empty() && value.back() == '\r') {
      value.pop_back();
    }
    scan.value = std::move(value);
    scan.line = number_;
    KOLVTell(reporter_, [&] {
      return KOLVFileNote(
          path_, number_,
          "holds \"Merge=\" inside a filter section: the rules file is " + KOLVShown(*scan.value));
    });
    if (lint_) {
      lint_->CheckKeyLine(number_, text, line_.key, line_.equals, *scan.value);
    }
  }

  KOLVMergeSwitch::IniScan& Unreadable(KOLVMergeSwitch::IniScan& scan) const {
    scan.unreadable = true;
    scan.value.reset();
    scan.line = number_;
    KOLVTell(reporter_, [&] {
      return KOLVFileWarning(Kind::kIniUnreadable, path_, 0, 0,
                             "cannot be read (the system failed a read at line " +
                                 std::to_string(number_) + "): advanced merging is off");
    });
    return scan;
  }

  void EndedWithoutKey() const {
    KOLVTell(reporter_, [&] {
      std::string why = number_ == 0        ? "is empty"
                        : !sawFilterHeader_ ? "has no line that is exactly \"[filter]\""
                                            : "has no line with \"Merge=\" in a [filter] section";
      return KOLVFileWarning(Kind::kIniNoKey, path_, 0, 0,
                             why +
                                 ": advanced merging is off (when XmPlant.ini exists, the "
                                 "default rules file is not considered)");
    });
  }

  KOLVAdvMergeReporter* reporter_;
  const std::string& path_;
  const std::size_t headBytes_;      // what is kept of each line's first bytes
  std::optional<KOLVIniLint> lint_;  // only while a reporter listens
  Line line_;
  unsigned long number_ = 0;      // the number of the line read last
  bool inFilterSection_ = false;  // between a "[filter]" line and the next line opening "["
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
        return KOLVVariableWarning(Kind::kOverrideMissing, kOverrideVariable,
                                   "names " + KOLVShown(overridePath) +
                                       ", which does not exist: there is no XMpLant home, and "
                                       "QABInstallPath is not tried");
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
      KOLVTell(reporter_, [&] {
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
    const bool exists = !tooLong && StatusExists(candidate.c_str());
    KOLVTell(reporter_, [&] { return EntryNote(entry, text, candidate, exists); });
    if (exists) {
      return candidate;
    }
    if (end == std::string_view::npos) {
      KOLVTell(reporter_, [&] {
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
    KOLVTell(reporter_, [&] {
      return KOLVFileWarning(Kind::kNoRulesFile, path, 0, 0,
                             "does not exist, and neither does Ini/XmPlant.ini: advanced merging "
                             "is off");
    });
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
  if (file.GetStatus() != KOLVIniFile::Status::kOpen) {
    KOLVTell(reporter_, [&] {
      return KOLVFileWarning(Kind::kIniUnreadable, iniPath, 0, 0, WhyNotOpened(file));
    });
    IniScan scan;
    scan.unreadable = true;
    return scan;
  }
  return IniScanner(reporter_, iniPath).Scan(file);
}

KOLVMergeSwitch::IniScan KOLVMergeSwitch::ScanIni(std::string_view ini,
                                                  const std::string& iniPath) const {
  KOLVIniFile text(ini);
  return ScanIniFile(text, iniPath);
}
