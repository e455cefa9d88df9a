/*
 * Splits bytes into lines as they arrive and converts between character columns and byte offsets.
 * Each append indexes its new bytes, line starts before marks, because a mark counts from the
 * start of its line. While every byte is ASCII the lookups need no marks; the first other byte
 * makes Mark start from byte 0, and later appends extend the marks.
 */
#include "KOLVSourceLines.h"

#include <algorithm>
#include <cstring>
#include <utility>

KOLVSourceLines::KOLVSourceLines(std::string bytes) : bytes_(std::move(bytes)) {
  Index(0);
}

void KOLVSourceLines::Reserve(std::size_t size) {
  bytes_.reserve(size);
}

void KOLVSourceLines::Append(const char* bytes, std::size_t size) {
  const std::size_t from = bytes_.size();
  bytes_.append(bytes, size);
  Index(from);
}

void KOLVSourceLines::Index(std::size_t from) {
  unsigned char all = 0;
  for (std::size_t i = from; i < bytes_.size(); ++i) {
    all |= static_cast<unsigned char>(bytes_[i]);
  }
  const char* const start = bytes_.data();
  const char* const end = start + bytes_.size();
  for (const char* at = start + from;
       (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) !=
       nullptr;
       ++at) {
    lineStarts_.push_back(static_cast<std::uint32_t>(at - start) + 1);
  }
  ascii_ = ascii_ && all < 0x80;
  if (!ascii_) {
    Mark();
  }
}

// Each mark goes on from the one before when both lie in one line: every byte is counted once.
void KOLVSourceLines::Mark() {
  // Resumes at the first multiple of kMarkBytes without a mark. A mark at the very end stays right
  // after later appends, as it counts only bytes before it.
  for (std::size_t at = marks_.size() * kMarkBytes; at <= bytes_.size(); at += kMarkBytes) {
    while (markLine_ + 1 < lineStarts_.size() && lineStarts_[markLine_ + 1] <= at) {
      ++markLine_;
    }
    const std::size_t start = lineStarts_[markLine_];
    // With a line starting at byte 100, the mark at 128 counts 28 bytes from the line start, and
    // the one at 192 adds the 64 bytes since 128.
    const bool after = at >= kMarkBytes && at - kMarkBytes >= start;
    const std::size_t from = after ? at - kMarkBytes : start;
    marks_.push_back(
        (after ? marks_.back() : 0) +
        static_cast<std::uint32_t>(Characters(std::string_view(bytes_).substr(from, at - from))));
  }
}

unsigned long KOLVSourceLines::Count() const {
  // Empty bytes still have the start 0, so they give no line.
  const bool emptyLast = lineStarts_.back() == bytes_.size();
  return static_cast<unsigned long>(lineStarts_.size() - (emptyLast ? 1 : 0));
}

std::string_view KOLVSourceLines::Line(unsigned long number) const {
  if (number < 1 || number > Count()) {
    return {};
  }
  const std::size_t start = StartOf(number);
  std::size_t end = number < lineStarts_.size() ? lineStarts_[number] - 1 : bytes_.size();
  // Dropped here and not while indexing, so a CR LF split between two appends is handled too.
  if (end > start && bytes_[end - 1] == '\r') {
    --end;
  }
  return std::string_view(bytes_).substr(start, end - start);
}

unsigned long KOLVSourceLines::Characters(std::string_view text) {
  unsigned long count = 0;
  for (const char byte : text) {
    count += StartsCharacter(byte) ? 1 : 0;
  }
  return count;
}

// From the last mark of the line with no more characters before it than the column wants: the
// character lies between that mark and the next.
std::size_t KOLVSourceLines::ByteOf(unsigned long number, unsigned long column) const {
  if (number < 1 || number > Count()) {
    return 0;
  }
  const std::string_view line = Line(number);
  const unsigned long wanted = column > 0 ? column - 1 : 0;
  if (ascii_) {
    return std::min<std::size_t>(wanted, line.size());
  }
  const std::size_t start = StartOf(number);
  // Rounds up to the first mark not before the line start; a short line may hold none, and then
  // counting begins at its first byte.
  const auto first =
      marks_.begin() + static_cast<std::ptrdiff_t>((start + kMarkBytes - 1) / kMarkBytes);
  const auto last =
      marks_.begin() + static_cast<std::ptrdiff_t>((start + line.size()) / kMarkBytes + 1);
  // Counts never fall within a line, so the search works. With two-byte characters from byte 100
  // and column 41, wanted is 40: mark 128 holds 14, mark 192 holds 46, so counting goes on from
  // 128.
  const auto after = first < last ? std::upper_bound(first, last, wanted) : first;
  std::size_t byte = 0;
  unsigned long characters = 0;
  if (after != first) {
    byte = static_cast<std::size_t>(after - 1 - marks_.begin()) * kMarkBytes - start;
    characters = *(after - 1);
  }
  for (; byte < line.size(); ++byte) {
    if (StartsCharacter(line[byte]) && characters++ == wanted) {
      return byte;
    }
  }
  return line.size();
}

unsigned long KOLVSourceLines::ColumnOf(unsigned long number, std::size_t byte) const {
  if (number < 1 || number > Count()) {
    return 1;
  }
  const std::string_view line = Line(number);
  const std::size_t end = std::min(byte, line.size());
  if (ascii_) {
    return static_cast<unsigned long>(end) + 1;
  }
  const std::size_t start = StartOf(number);
  const std::size_t mark = (start + end) / kMarkBytes;
  // The nearest mark at or before the byte may belong to an earlier line, whose count must not be
  // used.
  const bool marked = mark * kMarkBytes >= start;
  const std::size_t from = marked ? mark * kMarkBytes - start : 0;
  return (marked ? marks_[mark] : 0) + Characters(line.substr(from, end - from)) + 1;
}
