// The lines of a rules file as the checker shows them under a finding and reads its own
// comments from: the bytes the load read, line ends removed. A plain value.
#ifndef KOLV_TOOLS_SOURCE_TEXT_H
#define KOLV_TOOLS_SOURCE_TEXT_H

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

 private:
  std::vector<std::string> lines_;
};

#endif
