// The lines of a rules file as the checker shows them under a finding and reads its own
// comments from: the bytes the load read, split once (KOLVSourceLines), or for standard input
// the bytes the checker read itself. A plain value that owns its lines.
#ifndef KOLV_TOOLS_SOURCE_TEXT_H
#define KOLV_TOOLS_SOURCE_TEXT_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "KOLVSourceLines.h"

class SourceText {
 public:
  SourceText() = default;
  // The lines the reader handed over, or of the bytes of `text`.
  static SourceText Of(KOLVSourceLines lines);
  static SourceText Of(std::string text);

  // Every byte, as the load read them.
  std::string_view Bytes() const { return lines_.Bytes(); }
  // Line `number` (from 1) without its line end, or none past the last line.
  std::optional<std::string_view> Line(unsigned long number) const;
  // The byte of line `number` where the character at `column` (from 1) starts, or the line's
  // size past its last character; 0 past the last line.
  std::size_t ByteOf(unsigned long number, unsigned long column) const;
  // The column (from 1) of byte `byte` of line `number`: one more than the characters before
  // it.
  unsigned long ColumnOf(unsigned long number, std::size_t byte) const;

 private:
  explicit SourceText(KOLVSourceLines lines);

  KOLVSourceLines lines_;
};

#endif
