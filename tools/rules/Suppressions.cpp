#include "Suppressions.h"

#include <cctype>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "FindingFilter.h"

namespace {

const char kOpen[] = "<!--";
const char kClose[] = "-->";
const char kMarker[] = "xmplant-rules:";

bool StartsName(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  return std::isalpha(byte) || c == '_' || c == ':' || byte >= 0x80;
}

// The codes of "KEY=a,b" when the word starts with KEY=; nullopt when it does not.
std::optional<std::vector<std::string>> CodesOf(const std::string& word, const std::string& key) {
  if (word.rfind(key + "=", 0) != 0) {
    return std::nullopt;
  }
  return FindingFilter::CodesOf(word.substr(key.size() + 1));
}

// One forward walk over the markup of the source: every byte is looked at a bounded number of
// times, however many comments or start tags a line holds, so the scan is linear in the file.
struct Cursor {
  const SourceText& source;
  unsigned long line = 1;  // from 1
  std::size_t byte = 0;    // in that line

  // Moves past the next `text`; false, at the end of the file, when there is none.
  bool Find(const char* text) {
    for (; source.Line(line).has_value(); ++line, byte = 0) {
      const std::size_t at = source.Line(line)->find(text, byte);
      if (at != std::string_view::npos) {
        byte = at + std::char_traits<char>::length(text);
        return true;
      }
    }
    return false;
  }
  // Skips what a "<" not followed by a name opens (the cursor is just past it): a CDATA
  // section, an instruction, a declaration or an end tag. False when it does not end.
  bool SkipMarkup() {
    const std::string_view after = source.Line(line)->substr(byte - 1);
    if (after.substr(0, 9) == "<![CDATA[") {
      return Find("]]>");
    }
    return Find(after.substr(0, 2) == "<?" ? "?>" : ">");
  }
};

}  // namespace

// Directives wait for the next start tag; when it comes, all that wait are filed at its "<".
// Comments are found only where markup may start, never inside a CDATA section or an
// instruction, whose text is no comment.
Suppressions Suppressions::Of(const SourceText& source) {
  Suppressions suppressions;
  std::vector<Directive> waiting;  // the directives not yet given their element
  Cursor cursor{source};
  bool ended = true;
  while (ended && cursor.Find("<")) {
    const unsigned long line = cursor.line;
    const std::string_view text = *source.Line(line);
    const std::size_t start = cursor.byte;  // just past the "<"
    if (text.compare(start - 1, 4, kOpen) == 0) {
      cursor.byte = start + 3;
      ended = cursor.Find(kClose);
      if (ended && cursor.line == line) {  // a directive is a comment of one line
        const std::string_view body = text.substr(start + 3, cursor.byte - start - 6);
        const std::size_t marker = body.find(kMarker);
        if (marker != std::string_view::npos) {
          waiting.push_back(
              {std::string(body.substr(marker + sizeof kMarker - 1)), line, start - 1});
        }
      }
    } else if (start < text.size() && StartsName(text[start])) {
      const Position element{cursor.line, source.ColumnOf(cursor.line, start - 1)};
      for (const Directive& directive : waiting) {
        suppressions.AddDirective(source, directive, element);
      }
      waiting.clear();
    } else {
      ended = cursor.SkipMarkup();
    }
  }
  for (const Directive& directive : waiting) {
    suppressions.AddDirective(source, directive, Position{0, 0});
  }
  return suppressions;
}

void Suppressions::AddDirective(const SourceText& source, const Directive& directive,
                                Position element) {
  std::istringstream stream(directive.words);
  for (std::string word; stream >> word;) {
    if (const auto wholeFile = CodesOf(word, "disable-file")) {
      for (const std::string& code : *wholeFile) {
        NoteUnknown(source, code, directive);
        wholeFile_.insert(code);
      }
    } else if (const auto atElement = CodesOf(word, "disable")) {
      for (const std::string& code : *atElement) {
        NoteUnknown(source, code, directive);
        atElement_.emplace(element, code);
      }
    }
  }
}

void Suppressions::NoteUnknown(const SourceText& source, const std::string& code,
                               const Directive& directive) {
  std::optional<KOLVAdvMergeFinding> unknown = FindingFilter::UnknownCode(code);
  if (unknown) {
    unknown->line = directive.line;
    unknown->column = source.ColumnOf(directive.line, directive.byte);
    findings_.push_back(std::move(*unknown));
  }
}

bool Suppressions::Covers(const KOLVAdvMergeFinding& finding) const {
  return wholeFile_.count(finding.code) != 0 ||
         atElement_.count({Position{finding.line, finding.column}, finding.code}) != 0;
}
