// Pieces of text: whether it starts or ends with another, and the text without the blanks at
// either end. For the merge switch, the ini lint, the reader's report and the encoding check,
// one copy each. Pure functions, safe from any thread; the views they return borrow from the
// text they are given.
#ifndef KOLV_TEXT_PIECES_H
#define KOLV_TEXT_PIECES_H

#include <cstddef>
#include <string_view>

inline bool KOLVStartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

inline bool KOLVEndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The text without the characters of `blanks` (spaces and tabs unless told) at either end;
// empty when it holds nothing else.
inline std::string_view KOLVTrimmed(std::string_view text, std::string_view blanks = " \t") {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

#endif
