/*
 * Lays out help text by greedy filling: an item pads its label to the description's column, then
 * the filler adds words until the next one would pass the width.
 */
#include "HelpLayout.h"

#include <sstream>
#include <utility>

std::vector<std::string> HelpWords(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  return words;
}

std::string HelpFilled(std::string start, const std::vector<std::string>& words, std::size_t indent,
                       std::size_t width) {
  std::string text;
  std::string line = std::move(start);
  bool first = true;
  for (const std::string& word : words) {
    // The first word stays on the opening line whatever its length, because it belongs beside the
    // label.
    if (!first && line.size() + 1 + word.size() > width) {
      text += line + "\n";
      line = std::string(indent, ' ') + word;
    } else {
      line += (first ? "" : " ") + word;
    }
    first = false;
  }
  return text + line + "\n";
}

std::string HelpItem(const std::string& label, const std::string& description, std::size_t column,
                     std::size_t width) {
  std::string start = "  " + label;
  // With column 20, a start of 18 characters gets 2 spaces; one of 19 fails the test and also gets
  // 2, so the subtraction cannot wrap below zero.
  start += std::string(start.size() + 2 <= column ? column - start.size() : 2, ' ');
  return HelpFilled(std::move(start), HelpWords(description), column, width);
}
