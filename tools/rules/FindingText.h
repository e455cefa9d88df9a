// A finding as one line of text, in the form compilers use:
//   FILE:LINE:COLUMN: warning: message [code]
// every text in it escaped (KOLVVisibleText), so that a finding is always one line and a file
// never drives the terminal; on a terminal, in colour and followed by its source line with a
// caret under the column, the line cut to the terminal's width around the column (as Clang
// cuts it), so that a file of one long line prints no more than its findings need. Any finding
// record prints through it: the reader's, the switch's, or one the checker makes. Holds only
// its style.
#ifndef KOLV_TOOLS_FINDING_TEXT_H
#define KOLV_TOOLS_FINDING_TEXT_H

#include <string>
#include <string_view>

#include "KOLVAdvMergeFinding.h"
#include "SourceText.h"

class FindingText {
 public:
  struct Style {
    bool colour = false;  // ANSI colours for the location, the severity and the caret
    bool source = false;  // the finding's line of the file, and a caret under its column
    // The columns the source line may take: a longer one is shown as a window around the
    // column, "..." where it is cut. 0: the whole line.
    unsigned long width = 0;
  };

  explicit FindingText(Style style) : style_(style) {}

  // The finding's line (and, with Style::source and a line in `source`, two more), each
  // ended by a line feed.
  std::string Of(const KOLVAdvMergeFinding& finding, const SourceText* source = nullptr) const;

  // "note", "warning" or "error".
  static const char* SeverityName(KOLVAdvMergeFinding::Severity severity);

 private:
  std::string Painted(const char* colour, const std::string& text) const;
  std::string SourceLines(std::string_view line, std::size_t at) const;

  Style style_;
};

#endif
