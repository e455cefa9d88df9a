#include "FindingText.h"

#include <climits>
#include <optional>
#include <string_view>
#include <vector>

#include "KOLVSourceLines.h"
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

const char kCut[] = "...";  // where the source line shown is cut
constexpr unsigned long kCutColumns = 3;

// A window of a line as it prints, grown one character at a time from a byte where a
// character starts, each character escaped by itself as KOLVVisibleText escapes it in the
// whole line. A character is a byte that does not continue a UTF-8 sequence and at most three
// that do, so that a run of stray continuation bytes is taken a few at a time.
class LineWindow {
 public:
  LineWindow(std::string_view line, std::size_t at) : line_(line), begin_(at), end_(at) {}

  // Takes characters on the right while the window stays within `total` columns and its part
  // right of the start within `right` columns.
  void GrowRight(unsigned long total, unsigned long right) {
    while (end_ < line_.size()) {
      std::size_t next = end_ + 1;
      for (int i = 0;
           i < 3 && next < line_.size() && !KOLVSourceLines::StartsCharacter(line_[next]); ++i) {
        ++next;
      }
      const std::string piece = KOLVVisibleText(line_.substr(end_, next - end_));
      const unsigned long columns = KOLVSourceLines::Characters(piece);
      if (Columns() + columns > total || rightColumns_ + columns > right) {
        return;
      }
      right_ += piece;
      rightColumns_ += columns;
      end_ = next;
    }
  }
  // Takes characters on the left while the window stays within `total` columns.
  void GrowLeft(unsigned long total) {
    std::vector<std::string> pieces;  // from the start leftwards
    while (begin_ > 0) {
      std::size_t previous = begin_ - 1;
      for (int i = 0; i < 3 && previous > 0 && !KOLVSourceLines::StartsCharacter(line_[previous]);
           ++i) {
        --previous;
      }
      std::string piece = KOLVVisibleText(line_.substr(previous, begin_ - previous));
      const unsigned long columns = KOLVSourceLines::Characters(piece);
      if (Columns() + columns > total) {
        break;
      }
      pieces.push_back(std::move(piece));
      leftColumns_ += columns;
      begin_ = previous;
    }
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
      left_ += *piece;
    }
  }
  // The window of `line` around byte `at` within `total` columns: half of them right of `at`,
  // the rest left of it, and what the left leaves over on the right again.
  static LineWindow Around(std::string_view line, std::size_t at, unsigned long total) {
    LineWindow window(line, at);
    window.GrowRight(total, total / 2);
    window.GrowLeft(total);
    window.GrowRight(total, total);
    return window;
  }

  bool CutLeft() const { return begin_ > 0; }
  bool CutRight() const { return end_ < line_.size(); }
  unsigned long Columns() const { return leftColumns_ + rightColumns_; }
  unsigned long LeftColumns() const { return leftColumns_; }
  std::string Text() const { return left_ + right_; }

 private:
  std::string_view line_;
  std::size_t begin_, end_;   // the bytes of the line in the window
  std::string left_, right_;  // as they print, left and right of the start
  unsigned long leftColumns_ = 0, rightColumns_ = 0;
};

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
  if (!style_.source || source == nullptr || finding.column == 0) {
    return text;
  }
  const std::optional<std::string_view> line = source->Line(finding.line);
  return line ? text + SourceLines(*line, source->ByteOf(finding.line, finding.column)) : text;
}

// The line as it prints, and a caret under the character that starts at byte `at`: the caret
// stands under the escaped form when characters before it print escaped. A line wider than
// the style's width is shown as a window around that character, "..." on each side where it is
// cut, within the width.
std::string FindingText::SourceLines(std::string_view line, std::size_t at) const {
  const unsigned long width = style_.width != 0 ? style_.width : ULONG_MAX;
  const LineWindow whole = LineWindow::Around(line, at, width);
  const LineWindow oneCut = LineWindow::Around(line, at, width - kCutColumns);
  const LineWindow window = !whole.CutLeft() && !whole.CutRight() ? whole
                            : !oneCut.CutLeft() || !oneCut.CutRight()
                                ? oneCut
                                : LineWindow::Around(line, at, width - 2 * kCutColumns);
  const unsigned long caret = (window.CutLeft() ? kCutColumns : 0) + window.LeftColumns();
  return (window.CutLeft() ? kCut : "") + window.Text() + (window.CutRight() ? kCut : "") + "\n" +
         std::string(caret, ' ') + Painted(kGreen, "^") + "\n";
}
