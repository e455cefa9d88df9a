/*
 * Turns findings into XML text as they arrive and groups them by file name until the report is
 * asked for. Each error element is escaped and built when its finding is added, while file names
 * are kept raw for lookup and escaped only on output. Adding a finding and naming a file share one
 * lookup that creates a missing entry, so either may come first.
 */
#include "CheckstyleReport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "FindingText.h"
#include "KOLVVisibleText.h"
#include "MarkupEscaped.h"

namespace {

// A code point that XML 1.0 does not allow (U+FFFE, U+FFFF) or whose use it discourages (the
// other noncharacters: U+FDD0 to U+FDEF, and the last two of every plane).
bool IsNoncharacter(std::uint32_t codePoint) {
  // The mask drops the plane and the lowest bit: 0x1FFFF & 0xFFFE is 0xFFFE, so both last code
  // points of a plane match.
  return (codePoint >= 0xFDD0 && codePoint <= 0xFDEF) || (codePoint & 0xFFFE) == 0xFFFE;
}

// Well-formed UTF-8 (what KOLVVisibleText returns) with each noncharacter as \uHHHH, or
// \UHHHHHHHH past the first plane, as the visible text writes what it escapes.
std::string WithoutNoncharacters(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0xE0 ? (lead < 0xC0 ? 1 : 2) : lead < 0xF0 ? 3 : 4;
    std::uint32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      codePoint = codePoint << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    // One and two bytes reach only U+07FF, below the first noncharacter.
    if (length >= 3 && IsNoncharacter(codePoint)) {
      char escape[16];
      std::snprintf(escape, sizeof escape, codePoint > 0xFFFF ? "\\U%08X" : "\\u%04X",
                    static_cast<unsigned>(codePoint));
      out += escape;
    } else {
      out.append(text, i, length);
    }
    i += length;
  }
  return out;
}

}  // namespace

std::string CheckstyleReport::Attribute(const std::string& text) {
  // The order matters: the visible text is the well-formed UTF-8 that the decoding relies on, and
  // markup is escaped last, over the finished text.
  return MarkupEscaped(WithoutNoncharacters(KOLVVisibleText(text)));
}

void CheckstyleReport::Add(const KOLVAdvMergeFinding& finding) {
  // Returns before any lookup, so a note by itself does not list its file.
  if (finding.severity == KOLVAdvMergeFinding::Severity::kNote) {
    return;
  }
  std::string error = "<error";
  // Zero stands for no known line or column, and the attribute is then left out.
  if (finding.line != 0) {
    error += " line=\"" + std::to_string(finding.line) + "\"";
  }
  if (finding.column != 0) {
    error += " column=\"" + std::to_string(finding.column) + "\"";
  }
  error += std::string(" severity=\"") + FindingText::SeverityName(finding.severity) +
           "\" message=\"" + Attribute(finding.message) + "\" source=\"xmplant-rules." +
           Attribute(finding.code) + "\"/>";
  // A finding that names a variable is listed under that variable instead of its file.
  ErrorsOf(finding.variable.empty() ? finding.file : finding.variable).push_back(std::move(error));
}

// The reference stays good only until another name is added, as the vector may then move its
// entries.
std::vector<std::string>& CheckstyleReport::ErrorsOf(const std::string& name) {
  auto file = std::find_if(files_.begin(), files_.end(),
                           [&](const auto& entry) { return entry.first == name; });
  if (file == files_.end()) {
    files_.emplace_back(name, std::vector<std::string>{});
    // Adding an entry may invalidate the iterator, so it is taken anew.
    file = files_.end() - 1;
  }
  return file->second;
}

void CheckstyleReport::AddFile(const std::string& name) {
  // Called only to create the entry; the list it returns is not needed.
  ErrorsOf(name);
}

std::string CheckstyleReport::Text() const {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<checkstyle version=\"4.3\">\n";
  for (const auto& [name, errors] : files_) {
    text += "  <file name=\"" + Attribute(name) + "\">\n";
    // These are finished elements; escaping them again would spoil their markup.
    for (const std::string& error : errors) {
      text += "    " + error + "\n";
    }
    text += "  </file>\n";
  }
  return text + "</checkstyle>\n";
}
