// The lines of a text file's bytes and the character columns in them, for whatever points into
// the file by line and column: the reader's findings, the checker's source lines and its
// suppression comments. The bytes are split at LF once, as they arrive; a column counts UTF-8
// characters (a byte that does not continue a sequence starts one), counted from a mark kept
// every kMarkBytes bytes, never from the start of a long line. A value that owns its bytes;
// its const members are safe from several threads.
#ifndef KOLV_SOURCE_LINES_H
#define KOLV_SOURCE_LINES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class KOLVSourceLines {
 public:
  KOLVSourceLines() = default;
  // The lines of `bytes`.
  explicit KOLVSourceLines(std::string bytes);

  // Room for `size` bytes in all, so that the bytes appended up to there are copied once.
  void Reserve(std::size_t size);
  // Adds `size` bytes at the end: a line left open by the bytes before goes on in them.
  void Append(const char* bytes, std::size_t size);

  // The number of lines; a last line left empty by a final LF is none.
  unsigned long Count() const;
  // Line `number` (from 1) without its line end (LF, or CR LF); empty past the last line.
  std::string_view Line(unsigned long number) const;
  // Every byte, line ends included.
  std::string_view Bytes() const { return bytes_; }

  // The byte of line `number` where the character at `column` (from 1; 0 counts as 1) starts,
  // or the line's size past its last character; 0 past the last line.
  std::size_t ByteOf(unsigned long number, unsigned long column) const;
  // The column (from 1) of byte `byte` of line `number`: one more than the characters that
  // start before it; a byte past the line's end is one past its last character. 1 past the
  // last line.
  unsigned long ColumnOf(unsigned long number, std::size_t byte) const;

  // Whether `byte` starts a UTF-8 character (is no continuation byte).
  static bool StartsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  }
  // The characters of UTF-8 text.
  static unsigned long Characters(std::string_view text);

  // Bytes between two marks: a column costs at most this many bytes counted.
  static constexpr std::size_t kMarkBytes = 64;

 private:
  // Where line `number` (from 1, at most Count()) starts in bytes_.
  std::size_t StartOf(unsigned long number) const { return lineStarts_[number - 1]; }
  // Finds the lines and the marks in the bytes from `from` on.
  void Index(std::size_t from);
  // Marks every kMarkBytes bytes up to the end of bytes_, once a byte is not ASCII.
  void Mark();

  std::string bytes_;
  // Where each line starts: 0, and the byte after each LF.
  std::vector<std::uint32_t> lineStarts_{0};
  bool ascii_ = true;  // every byte is ASCII: a column is a byte, and nothing is marked
  // For each k, the characters between the start of the line that holds byte k * kMarkBytes
  // and that byte; empty while ascii_.
  std::vector<std::uint32_t> marks_;
  std::size_t markLine_ = 0;  // the index in lineStarts_ of the line of the next mark
};

#endif
