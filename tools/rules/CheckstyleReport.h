// Findings as a checkstyle XML report (what many CI servers and editors read): a <file> per
// file in the order first seen, an <error> per finding with line, column, severity, message
// and source "xmplant-rules.CODE". XML 1.0 cannot carry control characters, U+FFFE or U+FFFF,
// so every text is escaped as the text output escapes it, noncharacters too, then as XML. As
// the checker's format, it collects the findings of a run (notes left out) and writes the
// report at its end to the stream it borrows.
#ifndef KOLV_TOOLS_CHECKSTYLE_REPORT_H
#define KOLV_TOOLS_CHECKSTYLE_REPORT_H

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "FindingsFormatter.h"
#include "KOLVAdvMergeFinding.h"

class CheckstyleReport : public FindingsFormatter {
 public:
  explicit CheckstyleReport(std::ostream& out) : out_(out) {}

  void End(ExitStatus) override { out_ << Text(); }

  // Names a file that was checked, so that it is listed even without findings.
  void AddFile(const std::string& name) override;
  // Adds a finding; notes are left out.
  void Add(const KOLVAdvMergeFinding& finding) override;
  // The whole report, ended by a line feed.
  std::string Text() const;

  // Text as XML attribute content: visible (KOLVVisibleText), noncharacters as \uFFFE, with
  // &, <, >, " escaped. Always well-formed XML 1.0.
  static std::string Attribute(const std::string& text);

 private:
  std::vector<std::string>& ErrorsOf(const std::string& name);

  std::ostream& out_;

  // Each file with its <error> elements, in the order first seen.
  std::vector<std::pair<std::string, std::vector<std::string>>> files_;
};

#endif
