#include "SourceText.h"

#include <algorithm>
#include <sstream>

namespace {

bool StartsCharacter(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

}  // namespace

SourceText SourceText::Of(const std::string& text) {
  SourceText source;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    source.lines_.push_back(std::move(line));
    source.MarkLine(static_cast<unsigned long>(source.lines_.size()));
  }
  return source;
}

void SourceText::MarkLine(unsigned long number) {
  const std::string& line = lines_[number - 1];
  if (line.size() <= kMarkStride) {
    return;
  }
  unsigned long character = 0;
  for (std::size_t byte = 0; byte < line.size(); ++byte) {
    if (!StartsCharacter(line[byte])) {
      continue;
    }
    if (character != 0 && character % kMarkStride == 0) {
      marks_.push_back({number, character, byte});
    }
    ++character;
  }
}

const std::string* SourceText::Line(unsigned long number) const {
  return number >= 1 && number <= lines_.size() ? &lines_[number - 1] : nullptr;
}

std::size_t SourceText::ByteOf(unsigned long number, unsigned long column) const {
  const std::string* line = Line(number);
  if (line == nullptr) {
    return 0;
  }
  const unsigned long wanted = column > 0 ? column - 1 : 0;
  // The last mark of the line at or before the character, or the line's start.
  const auto after = std::upper_bound(
      marks_.begin(), marks_.end(), Mark{number, wanted, 0}, [](const Mark& a, const Mark& b) {
        return a.line != b.line ? a.line < b.line : a.character < b.character;
      });
  const bool marked = after != marks_.begin() && (after - 1)->line == number;
  unsigned long character = marked ? (after - 1)->character : 0;
  std::size_t byte = marked ? (after - 1)->byte : 0;
  for (; byte < line->size(); ++byte) {
    if (StartsCharacter((*line)[byte]) && character++ == wanted) {
      return byte;
    }
  }
  return line->size();
}
