/*
 * Formats a finding as a compiler-style line and, when asked, adds the source line with a caret.
 * Of builds the location, severity, message and code in turn, then fetches the source line and
 * hands it to SourceLines. Columns count UTF-8 characters while strings are cut by bytes, so the
 * helpers Characters and BytesOf convert between the two.
 */
#include "FindingText.h"

#include "KOLVVisibleText.h"

namespace {

const char kBold[] = "\x1B[1m";
const char kRed[] = "\x1B[1;31m";
const char kMagenta[] = "\x1B[1;35m";
const char kCyan[] = "\x1B[1;36m";
const char kGreen[] = "\x1B[1;32m";
const char kReset[] = "\x1B[0m";

const char* ColourOf(KOLVAdvMergeFinding::Severity severity) {
  switch (severity) {
    case KOLVAdvMergeFinding::Severity::kError:
      return kRed;
    case KOLVAdvMergeFinding::Severity::kWarning:
      return kMagenta;
    case KOLVAdvMergeFinding::Severity::kNote:
      return kCyan;
  }
  return kBold;
}

// The characters of UTF-8 text (its bytes that start one).
std::size_t Characters(const std::string& text) {
  std::size_t count = 0;
  for (const char c : text) {
    // Bytes of the form 10xxxxxx continue a character, so they are not counted.
    count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  }
  return count;
}

// The bytes of the first `characters` characters of UTF-8 text.
std::size_t BytesOf(const std::string& text, unsigned long characters) {
  std::size_t at = 0;
  // `seen` rises only at a byte that starts a character: for "é=x" and 1, both bytes of "é" are
  // passed and the loop stops at "=", giving 2. Text with too few characters gives its full size.
  for (unsigned long seen = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == characters) {
      break;
    }
  }
  return at;
}

}  // namespace

const char* FindingText::SeverityName(KOLVAdvMergeFinding::Severity severity) {
  switch (severity) {
    case KOLVAdvMergeFinding::Severity::kNote:
      return "note";
    case KOLVAdvMergeFinding::Severity::kWarning:
      return "warning";
    case KOLVAdvMergeFinding::Severity::kError:
      return "error";
  }
  return "";
}

std::string FindingText::Painted(const char* colour, const std::string& text) const {
  return style_.colour ? colour + text + kReset : text;
}

std::string FindingText::Of(const KOLVAdvMergeFinding& finding, const SourceText* source) const {
  std::string location =
      KOLVVisibleText(finding.variable.empty() ? finding.file : finding.variable);
  // A column is shown only with a line, since a lone number would read as the line.
  if (finding.line != 0) {
    location += ":" + std::to_string(finding.line);
    if (finding.column != 0) {
      location += ":" + std::to_string(finding.column);
    }
  }
  std::string text =
      Painted(kBold, location + ":") + " " +
      Painted(ColourOf(finding.severity), std::string(SeverityName(finding.severity)) + ":") + " " +
      KOLVVisibleText(finding.message);
  if (!finding.code.empty()) {
    text += " [" + KOLVVisibleText(finding.code) + "]";
  }
  text += "\n";
  // Column 0 means unknown and must not reach SourceLines, where column - 1 would wrap around.
  const std::string* line = style_.source && source != nullptr && finding.column != 0
                                ? source->Line(finding.line)
                                : nullptr;
  return line != nullptr ? text + SourceLines(*line, finding.column) : text;
}

// The line as it prints, and a caret under the character at `column` (from 1): the caret
// stands under the escaped form when characters before it print escaped.
std::string FindingText::SourceLines(const std::string& line, unsigned long column) const {
  // A column past the end puts the caret just after the line's last character.
  const std::size_t before = BytesOf(line, column - 1);
  const std::string shownBefore = KOLVVisibleText(line.substr(0, before));
  return KOLVVisibleText(line) + "\n" + std::string(Characters(shownBefore), ' ') +
         Painted(kGreen, "^") + "\n";
}
