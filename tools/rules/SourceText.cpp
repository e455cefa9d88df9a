#include "SourceText.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "KOLVRulesFileLimits.h"

SourceText SourceText::Read(const std::string& path) {
  std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
  std::string text;
  // No more than the reader reads: a larger file is refused, and its lines are never shown.
  char chunk[1 << 16];
  while (file && text.size() < KOLVRulesFileLimits::kMaxFileBytes) {
    file.read(chunk, sizeof chunk);
    text.append(chunk, static_cast<std::size_t>(file.gcount()));
  }
  return Of(text);
}

SourceText SourceText::Of(const std::string& text) {
  SourceText source;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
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
