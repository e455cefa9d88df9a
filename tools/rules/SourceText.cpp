/*
 * Wraps the split lines of a file, taking over the lines or text passed in, and leaves the place
 * arithmetic to KOLVSourceLines.
 */
#include "SourceText.h"

#include <utility>

SourceText::SourceText(KOLVSourceLines lines) : lines_(std::move(lines)) {}

SourceText SourceText::Of(KOLVSourceLines lines) {
  return SourceText(std::move(lines));
}

SourceText SourceText::Of(std::string text) {
  return SourceText(KOLVSourceLines(std::move(text)));
}

std::optional<std::string_view> SourceText::Line(unsigned long number) const {
  // Lines count from 1, so 0, which findings use for no line, gives none.
  if (number < 1 || number > lines_.Count()) {
    return std::nullopt;
  }
  return lines_.Line(number);
}

std::size_t SourceText::ByteOf(unsigned long number, unsigned long column) const {
  return lines_.ByteOf(number, column);
}

unsigned long SourceText::ColumnOf(unsigned long number, std::size_t byte) const {
  return lines_.ColumnOf(number, byte);
}
