// The scan of XmPlant.ini over the pieces of the file as they are read: each line's decision
// and, for a reporter, the steps and the lint's findings about it.
//
// The ini is read as a stream of pieces up to its key line, as the runtime's line reading would:
// a file or a line of any size is read in the memory of one piece, a long line is one line (its
// tail never poses as a line of its own such as a "[filter]" header), and a long "Merge=" value
// is kept entire.
#include "KOLVIniScan.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "KOLVIniLint.h"
#include "KOLVSwitchReport.h"

namespace {

using Kind = KOLVFindingKind;
namespace slot = kolv_slot;

constexpr char kFilterHeader[] = "[filter]";
constexpr char kMergeKey[] = "Merge=";

// Why an ini is unreadable: the alternatives of the message of kIniUnreadable, in its order.
enum class Unread { kNotOpened, kNotRegular, kReadFailed };
// What an ini without a key line lacks: the alternatives of the message of kIniNoKey.
enum class Lack { kLines, kHeader, kKey };

// The system's words for an error, without the line end some systems add.
std::string Words(const std::error_code& error) {
  std::string words = error.message();
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.')) {
    words.pop_back();
  }
  return words;
}

// The finding that a file which exists was not opened, with the reason.
KOLVAdvMergeFinding NotOpened(const KOLVIniFile& file) {
  const bool regular = file.GetStatus() != KOLVIniFile::Status::kNotRegular;
  return KOLVFindingOf<Kind::kIniUnreadable>(
      slot::kHow = regular ? Unread::kNotOpened : Unread::kNotRegular,
      slot::kError = regular ? Words(file.OpenError()) : std::string(), slot::kLine = 0);
}

// The [filter]-section scan. Of a line only what the scan needs is kept, so that a line of any
// length costs no more than a piece: its first bytes (a "[filter]" header is short; the lint
// looks at more), and for a line inside a filter section the text behind its first "=", which
// becomes the value once the line proves to hold "Merge=". That text is kept up to
// kMaxKeptBytes; past them it is dropped, and read again from the file in the rare case that
// the line proves to be the key line. The key line's value is kept whole, as it is the answer.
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
  KOLVIniScan Scan(KOLVIniFile& file) {
    KOLVIniScan scan;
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
  bool End(KOLVIniScan& scan) {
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
  void TakeKeyLine(std::string_view text, bool cut, KOLVIniScan& scan) {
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

  KOLVIniScan& Unreadable(KOLVIniScan& scan) const {
    scan.unreadable = true;
    scan.value.reset();
    scan.line = number_;
    KOLVTell(reporter_, [&] {
      return KOLVInFile(
          KOLVFindingOf<Kind::kIniUnreadable>(slot::kHow = Unread::kReadFailed, slot::kError = "",
                                              slot::kLine = number_),
          path_, 0, 0);
    });
    return scan;
  }

  void EndedWithoutKey() const {
    KOLVTell(reporter_, [&] {
      const Lack why = number_ == 0 ? Lack::kLines : !sawFilterHeader_ ? Lack::kHeader : Lack::kKey;
      return KOLVInFile(KOLVFindingOf<Kind::kIniNoKey>(slot::kWhy = why), path_, 0, 0);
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

KOLVIniScan KOLVIniScan::Of(KOLVIniFile& file, const std::string& path,
                            KOLVAdvMergeReporter* reporter) {
  if (file.GetStatus() != KOLVIniFile::Status::kOpen) {
    KOLVTell(reporter, [&] { return KOLVInFile(NotOpened(file), path, 0, 0); });
    KOLVIniScan scan;
    scan.unreadable = true;
    return scan;
  }
  return IniScanner(reporter, path).Scan(file);
}
