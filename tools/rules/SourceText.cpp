/*
 * Splits text into lines once and then serves them by number.
 */
#include "SourceText.h"

#include <sstream>

SourceText SourceText::Of(const std::string& text) {
  SourceText source;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    // getline removes only the line feed, so a CR LF ending leaves this behind.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    source.lines_.push_back(std::move(line));
  }
  return source;
}

const std::string* SourceText::Line(unsigned long number) const {
  return number >= 1 && number <= lines_.size() ? &lines_[number - 1] : nullptr;
}
