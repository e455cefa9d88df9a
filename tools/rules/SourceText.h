// The lines of a rules file as the checker shows them under a finding and reads its own
// comments from: the bytes the load read, line ends removed, with an index that finds the byte
// of a character column in a long line without counting from its start. A plain value.
#ifndef KOLV_TOOLS_SOURCE_TEXT_H
#define KOLV_TOOLS_SOURCE_TEXT_H

#include <cstddef>
#include <string>
#include <vector>

class SourceText {
 public:
  SourceText() = default;
  // The lines of `text`.
  static SourceText Of(const std::string& text);

  // Line `number` (from 1), or null past the end.
  const std::string* Line(unsigned long number) const;
  const std::vector<std::string>& Lines() const { return lines_; }

  // The byte of line `number` where the character at `column` (from 1) starts, or the line's
  // size past its last character. A character is a byte that does not continue a UTF-8
  // sequence, with the bytes that continue it. Null line: 0.
  std::size_t ByteOf(unsigned long number, unsigned long column) const;

 private:
  // Where character `character` (from 0) of line `line` (from 1) starts: one mark every
  // kMarkStride characters of the lines longer than that, in the order of the file.
  struct Mark {
    unsigned long line;
    unsigned long character;
    std::size_t byte;
  };
  static constexpr unsigned long kMarkStride = 1024;

  void MarkLine(unsigned long number);

  std::vector<std::string> lines_;
  std::vector<Mark> marks_;
};

#endif
