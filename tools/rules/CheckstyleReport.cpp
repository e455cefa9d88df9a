/*
 * Turns each finding into a finished error element at once and keeps the elements grouped by file
 * until Text writes the whole report. A finding about a variable is grouped under the variable's
 * name in place of a file's. AddFile and Add both go through ErrorsOf, so a name is listed once,
 * whichever call comes first.
 */
#include "CheckstyleReport.h"

#include <algorithm>

#include "FindingText.h"
#include "KOLVVisibleText.h"
#include "MarkupEscaped.h"

std::string CheckstyleReport::Attribute(const std::string& text) {
  return MarkupEscaped(KOLVVisibleText(text));
}

void CheckstyleReport::Add(const KOLVAdvMergeFinding& finding) {
  if (finding.severity == KOLVAdvMergeFinding::Severity::kNote) {
    return;
  }
  std::string error = "<error";
  if (finding.line != 0) {
    error += " line=\"" + std::to_string(finding.line) + "\"";
  }
  if (finding.column != 0) {
    error += " column=\"" + std::to_string(finding.column) + "\"";
  }
  error += std::string(" severity=\"") + FindingText::SeverityName(finding.severity) +
           "\" message=\"" + Attribute(finding.message) + "\" source=\"xmplant-rules." +
           Attribute(finding.code) + "\"/>";
  ErrorsOf(finding.variable.empty() ? finding.file : finding.variable).push_back(std::move(error));
}

// The reference points into files_, whose growth can move the entries, so it must be used before
// the next call that adds a name.
std::vector<std::string>& CheckstyleReport::ErrorsOf(const std::string& name) {
  auto file = std::find_if(files_.begin(), files_.end(),
                           [&](const auto& entry) { return entry.first == name; });
  if (file == files_.end()) {
    files_.emplace_back(name, std::vector<std::string>{});
    file = files_.end() - 1;
  }
  return file->second;
}

void CheckstyleReport::AddFile(const std::string& name) {
  ErrorsOf(name);
}

std::string CheckstyleReport::Text() const {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<checkstyle version=\"4.3\">\n";
  for (const auto& [name, errors] : files_) {
    text += "  <file name=\"" + Attribute(name) + "\">\n";
    for (const std::string& error : errors) {
      text += "    " + error + "\n";
    }
    text += "  </file>\n";
  }
  return text + "</checkstyle>\n";
}
