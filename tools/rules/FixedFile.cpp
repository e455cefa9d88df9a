#include "FixedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <system_error>

#include "KOLVLocalFile.h"
#include "KOLVSourceLines.h"
#include "KOLVVisibleText.h"

namespace {

// Whether `bytes` are UTF-8 text: well-formed sequences, no NUL (which only UTF-16 or UTF-32
// text holds in a rules file).
bool Utf8Text(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    const std::size_t size = lead == 0     ? 0
                             : lead < 0x80 ? 1
                             : lead < 0xC2 ? 0
                             : lead < 0xE0 ? 2
                             : lead < 0xF0 ? 3
                             : lead < 0xF5 ? 4
                                           : 0;
    if (size == 0 || i + size > bytes.size()) {
      return false;
    }
    for (std::size_t k = 1; k < size; ++k) {
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) {
        return false;
      }
    }
    i += size;
  }
  return true;
}

bool Before(const FixedFile::Edit& a, const FixedFile::Edit& b) {
  return a.offset < b.offset || (a.offset == b.offset && a.length < b.length);
}

bool Same(const FixedFile::Edit& a, const FixedFile::Edit& b) {
  return a.offset == b.offset && a.length == b.length && a.text == b.text;
}

// The lines of `bytes`, each with its line end.
std::vector<std::string_view> LinesOf(std::string_view bytes) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size() - 1) + 1;
    lines.push_back(bytes.substr(start, end - start));
    start = end;
  }
  return lines;
}

// The line (from 0) that holds byte `offset`, in lines that start at `starts`.
std::size_t LineAt(const std::vector<std::size_t>& starts, std::size_t offset) {
  return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), offset) -
                                  starts.begin()) -
         1;
}

void DiffLine(std::ostringstream& out, char mark, std::string_view line) {
  out << mark << line;
  if (line.empty() || line.back() != '\n') {
    out << "\n\\ No newline at end of file\n";
  }
}

// What is at `path` now, compared with the `read` bytes the fixes were made for: empty when
// they are the same, else why the file is not fixed. Opened once, without waiting, and read
// no further than one byte past `read`: a pipe or a device gets an answer, not a wait.
std::string ChangedSince(const std::string& path, const std::string& read) {
  KOLVLocalFile file(path.c_str(), read.size());
  std::string now;
  switch (file.GetStatus()) {
    case KOLVLocalFile::Status::kOpen:
      if (!file.ReadAll(now)) {
        return "not fixed: it can no longer be read";
      }
      return now == read ? "" : "not fixed: it changed since it was read";
    case KOLVLocalFile::Status::kTooLarge:
      return "not fixed: it changed since it was read";
    default:
      return "not fixed: it can no longer be read";
  }
}

// A file descriptor, closed when it goes; the temporary file it names is removed unless kept.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string pattern) : path_(std::move(pattern)) {
    fd_ = ::mkstemp(path_.data());
    made_ = fd_ >= 0;
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    Close();
    if (!kept_ && made_) {
      ::unlink(path_.c_str());
    }
  }
  int Fd() const { return fd_; }
  // Closed before it is renamed: Windows renames no file that is open.
  void Close() {
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  const std::string& Path() const { return path_; }
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  int fd_ = -1;
  bool made_ = false;
  bool kept_ = false;
};

// The file at `fd` given the permission bits of `mode`. Windows keeps no such bits beyond
// read-only, which the fixed file takes from the temporary file it was written to.
bool KeepMode(int fd, mode_t mode) {
#ifdef _WIN32
  static_cast<void>(fd);
  static_cast<void>(mode);
  return true;
#else
  return ::fchmod(fd, mode & 07777) == 0;
#endif
}

// The bytes written to `fd` on the disk before the file is renamed over the one it fixes.
bool Flushed(int fd) {
#ifdef _WIN32
  return ::_commit(fd) == 0;
#else
  return ::fsync(fd) == 0;
#endif
}

// Renames `from` over `to`: empty, or why not. POSIX rename replaces `to` in one step; the
// C runtime of Windows refuses an existing `to`, where the file system's rename replaces it.
std::string Replace(const std::string& from, const std::string& to) {
#ifdef _WIN32
  std::error_code error;
  std::filesystem::rename(std::filesystem::u8path(from), std::filesystem::u8path(to), error);
  return error ? error.message() : "";
#else
  return ::rename(from.c_str(), to.c_str()) == 0 ? "" : std::strerror(errno);
#endif
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

FixedFile::FixedFile(std::string path, std::string read, const Findings& findings)
    : path_(std::move(path)), read_(std::move(read)) {
  for (const KOLVAdvMergeFinding& finding : findings) {
    if (finding.fix.empty()) {
      continue;
    }
    const Edit& first = finding.fix.front();
    fixes_.push_back({first.line, first.column,
                      first.offset <= read_.size() ? read_.substr(first.offset, first.length) : "",
                      first.text});
    edits_.insert(edits_.end(), finding.fix.begin(), finding.fix.end());
  }
  std::sort(edits_.begin(), edits_.end(), Before);
  // One remedy reported twice (a Merge read through two MergeSets) is made once.
  edits_.erase(std::unique(edits_.begin(), edits_.end(), Same), edits_.end());
  std::sort(fixes_.begin(), fixes_.end(), [](const Fix& a, const Fix& b) {
    return a.line < b.line || (a.line == b.line && a.column < b.column);
  });
  fixes_.erase(std::unique(fixes_.begin(), fixes_.end(),
                           [](const Fix& a, const Fix& b) {
                             return a.line == b.line && a.column == b.column && a.old == b.old &&
                                    a.text == b.text;
                           }),
               fixes_.end());
  if (edits_.empty()) {
    fixed_ = read_;
    return;
  }
  if (!Utf8Text(read_)) {
    problem_ = "not fixed: only UTF-8 (or ASCII) files are fixed, and its bytes are not UTF-8";
  }
  for (std::size_t i = 0; problem_.empty() && i < edits_.size(); ++i) {
    if (edits_[i].offset + edits_[i].length > read_.size()) {
      problem_ = "not fixed: an edit lies past the end of the file";
    } else if (i > 0 && edits_[i].offset < edits_[i - 1].offset + edits_[i - 1].length) {
      problem_ = "not fixed: two fixes overlap at line " + std::to_string(edits_[i].line);
    }
  }
  if (!problem_.empty()) {
    edits_.clear();
    fixes_.clear();
    fixed_ = read_;
    return;
  }
  std::size_t from = 0;
  for (const Edit& edit : edits_) {
    fixed_.append(read_, from, edit.offset - from).append(edit.text);
    from = edit.offset + edit.length;
  }
  fixed_.append(read_, from, std::string::npos);
}

std::string FixedFile::Changed() const {
  std::string lines;
  for (const Fix& fix : fixes_) {
    lines += path_ + ":" + std::to_string(fix.line) + ":" + std::to_string(fix.column) + ": " +
             KOLVShown(fix.old) + " \xE2\x86\x92 " + KOLVShown(fix.text) + "\n";
  }
  return lines;
}

// The lines an edit touches are replaced whole; touched lines within twice the context of
// each other share a hunk.
std::string FixedFile::Diff() const {
  if (edits_.empty()) {
    return "";
  }
  constexpr std::size_t kContext = 3;
  const std::vector<std::string_view> lines = LinesOf(read_);
  std::vector<std::size_t> starts;
  for (std::size_t at = 0, i = 0; i < lines.size(); at += lines[i++].size()) {
    starts.push_back(at);
  }
  // Runs of touched lines [first, last], each with its edits.
  struct Change {
    std::size_t first, last, edits, count;
  };
  std::vector<Change> changes;
  for (std::size_t i = 0; i < edits_.size(); ++i) {
    const std::size_t first = LineAt(starts, edits_[i].offset);
    const std::size_t end = edits_[i].offset + edits_[i].length;
    const std::size_t last = end > edits_[i].offset ? LineAt(starts, end - 1) : first;
    if (!changes.empty() && first <= changes.back().last) {
      changes.back().last = std::max(changes.back().last, last);
      ++changes.back().count;
    } else {
      changes.push_back({first, last, i, 1});
    }
  }
  std::ostringstream out;
  out << "--- a/" << path_ << "\n+++ b/" << path_ << "\n";
  long shift = 0;  // lines the hunks before added (less those they removed)
  for (std::size_t c = 0; c < changes.size();) {
    std::size_t end = c + 1;
    while (end < changes.size() && changes[end].first <= changes[end - 1].last + 2 * kContext + 1) {
      ++end;
    }
    const std::size_t from = changes[c].first >= kContext ? changes[c].first - kContext : 0;
    const std::size_t to = std::min(changes[end - 1].last + kContext, lines.size() - 1);
    std::ostringstream body;
    std::size_t oldCount = 0, newCount = 0;
    std::size_t line = from;
    for (std::size_t k = c; k < end; ++k) {
      for (; line < changes[k].first; ++line, ++oldCount, ++newCount) {
        DiffLine(body, ' ', lines[line]);
      }
      const std::size_t begin = starts[changes[k].first];
      const std::size_t stop = starts[changes[k].last] + lines[changes[k].last].size();
      std::string replaced;
      std::size_t at = begin;
      for (std::size_t e = changes[k].edits; e < changes[k].edits + changes[k].count; ++e) {
        replaced.append(read_, at, edits_[e].offset - at).append(edits_[e].text);
        at = edits_[e].offset + edits_[e].length;
      }
      replaced.append(read_, at, stop - at);
      for (; line <= changes[k].last; ++line, ++oldCount) {
        DiffLine(body, '-', lines[line]);
      }
      for (const std::string_view added : LinesOf(replaced)) {
        DiffLine(body, '+', added);
        ++newCount;
      }
    }
    for (; line <= to; ++line, ++oldCount, ++newCount) {
      DiffLine(body, ' ', lines[line]);
    }
    const long newStart = static_cast<long>(from) + 1 + shift;
    out << "@@ -" << (oldCount == 0 ? from : from + 1) << "," << oldCount << " +"
        << (newCount == 0 ? newStart - 1 : newStart) << "," << newCount << " @@\n"
        << body.str();
    shift += static_cast<long>(newCount) - static_cast<long>(oldCount);
    c = end;
  }
  return out.str();
}

std::string FixedFile::Write() const {
  const std::string changed = ChangedSince(path_, read_);
  if (!changed.empty()) {
    return changed;
  }
  struct stat status {};
  if (::stat(path_.c_str(), &status) != 0) {
    return std::string("not fixed: ") + std::strerror(errno);
  }
  TemporaryFile temporary(path_ + ".fix-XXXXXX");
  if (temporary.Fd() < 0) {
    return std::string("not fixed: no file can be made beside it: ") + std::strerror(errno);
  }
  if (!WriteAll(temporary.Fd(), fixed_) || !KeepMode(temporary.Fd(), status.st_mode) ||
      !Flushed(temporary.Fd())) {
    return std::string("not fixed: the fixed bytes cannot be written: ") + std::strerror(errno);
  }
  temporary.Close();
  const std::string replaced = Replace(temporary.Path(), path_);
  if (!replaced.empty()) {
    return "not fixed: the fixed file cannot replace it: " + replaced;
  }
  temporary.Keep();
  return "";
}

void FixedFile::Locate(std::string_view bytes, Findings& findings) {
  const KOLVSourceLines lines{std::string(bytes)};
  std::vector<std::size_t> starts;
  for (unsigned long l = 1; l <= lines.Count(); ++l) {
    starts.push_back(static_cast<std::size_t>(lines.Line(l).data() - lines.Bytes().data()));
  }
  for (KOLVAdvMergeFinding& finding : findings) {
    for (Edit& edit : finding.fix) {
      if (starts.empty() || edit.offset > bytes.size()) {
        continue;
      }
      const std::size_t line = LineAt(starts, static_cast<std::size_t>(edit.offset));
      edit.line = static_cast<unsigned long>(line + 1);
      edit.column = lines.ColumnOf(edit.line, static_cast<std::size_t>(edit.offset) - starts[line]);
    }
  }
}
