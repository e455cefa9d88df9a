#include "Suppressions.h"

#include <cctype>
#include <sstream>
#include <string_view>

namespace {

const char kOpen[] = "<!--";
const char kClose[] = "-->";
const char kMarker[] = "xmplant-rules:";

bool StartsName(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  return std::isalpha(byte) || c == '_' || c == ':' || byte >= 0x80;
}

// The codes of "KEY=a,b" when the word starts with KEY=.
bool CodesOf(const std::string& word, const std::string& key, std::set<std::string>& codes) {
  if (word.rfind(key + "=", 0) != 0) {
    return false;
  }
  std::istringstream list(word.substr(key.size() + 1));
  for (std::string code; std::getline(list, code, ',');) {
    if (!code.empty()) {
      codes.insert(code);
    }
  }
  return true;
}

// The position (line and character column, from 1) of the first start tag at or after
// (line, byte) in the source, skipping comments, CDATA sections, declarations, instructions
// and end tags.
struct Cursor {
  const SourceText& source;
  unsigned long line;  // from 1
  std::size_t byte;    // in that line

  bool Find(const char* text) {
    for (; source.Line(line) != nullptr; ++line, byte = 0) {
      const std::size_t at = source.Line(line)->find(text, byte);
      if (at != std::string::npos) {
        byte = at + std::char_traits<char>::length(text);
        return true;
      }
    }
    return false;
  }
  unsigned long Column() const {
    unsigned long column = 1;
    for (std::size_t i = 0; i < byte; ++i) {
      column += (static_cast<unsigned char>((*source.Line(line))[i]) & 0xC0) != 0x80 ? 1 : 0;
    }
    return column;
  }
  // Skips what a "<" not followed by a name opens: a comment, a CDATA section, an
  // instruction, a declaration or an end tag. False when it does not end.
  bool SkipMarkup(const std::string& text) {
    const std::string_view after = std::string_view(text).substr(byte - 1);
    if (after.substr(0, 4) == kOpen) {
      return Find(kClose);
    }
    if (after.substr(0, 9) == "<![CDATA[") {
      return Find("]]>");
    }
    return Find(after.substr(0, 2) == "<?" ? "?>" : ">");
  }
  bool NextStartTag() {
    while (Find("<")) {
      const std::string& text = *source.Line(line);
      if (byte < text.size() && StartsName(text[byte])) {
        --byte;
        return true;
      }
      if (!SkipMarkup(text)) {
        return false;
      }
    }
    return false;
  }
};

}  // namespace

Suppressions Suppressions::Of(const SourceText& source) {
  Suppressions suppressions;
  Cursor cursor{source, 1, 0};
  while (cursor.Find(kOpen)) {
    const unsigned long line = cursor.line;
    const std::size_t start = cursor.byte;
    if (!cursor.Find(kClose)) {
      break;
    }
    if (cursor.line != line) {
      continue;  // a directive is a comment of one line
    }
    const std::string body = source.Line(line)->substr(start, cursor.byte - start - 3);
    const std::size_t marker = body.find(kMarker);
    if (marker != std::string::npos) {
      Cursor next = cursor;
      suppressions.AddDirective(
          body.substr(marker + sizeof kMarker - 1),
          next.NextStartTag() ? Position{next.line, next.Column()} : Position{0, 0});
    }
  }
  return suppressions;
}

void Suppressions::AddDirective(const std::string& words, Position element) {
  std::istringstream stream(words);
  for (std::string word; stream >> word;) {
    std::set<std::string> codes;
    if (!CodesOf(word, "disable-file", wholeFile_) && CodesOf(word, "disable", codes)) {
      for (const std::string& code : codes) {
        atElement_.emplace(element, code);
      }
    }
  }
}

bool Suppressions::Covers(const KOLVAdvMergeFinding& finding) const {
  return wholeFile_.count(finding.code) != 0 ||
         atElement_.count({Position{finding.line, finding.column}, finding.code}) != 0;
}
