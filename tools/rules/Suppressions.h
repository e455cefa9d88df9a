// The findings a rules file asks the checker not to show, in comments of its own:
//   <!-- xmplant-rules: disable=duplicate-key,key-blanks -->       the next element
//   <!-- xmplant-rules: disable-file=unknown-element -->          the whole file
// "The next element" is the first start tag after the comment: a finding at its position (the
// "<" that findings point at) is not shown. A code that is no code of a finding is a finding at
// the comment that names it. Read from the file's text once; a plain value.
#ifndef KOLV_TOOLS_SUPPRESSIONS_H
#define KOLV_TOOLS_SUPPRESSIONS_H

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "KOLVAdvMergeFinding.h"
#include "SourceText.h"

class Suppressions {
 public:
  Suppressions() = default;
  // The directives in the comments of `source`.
  static Suppressions Of(const SourceText& source);

  // The file asks not to show this finding.
  bool Covers(const KOLVAdvMergeFinding& finding) const;

  // The unknown codes that the directives name, at their comments, in the order of the file;
  // with no file name, which the caller knows.
  const std::vector<KOLVAdvMergeFinding>& Findings() const { return findings_; }

 private:
  struct Position {
    unsigned long line;
    unsigned long column;
    bool operator<(const Position& other) const {
      return line != other.line ? line < other.line : column < other.column;
    }
  };
  // The words of a directive, and the line and byte of source where its comment begins: its
  // column is counted only for a finding, as most directives name known codes.
  struct Directive {
    std::string words;
    unsigned long line;
    std::size_t byte;
  };
  // The codes of one directive of `source`; `element` is where the next start tag begins.
  void AddDirective(const SourceText& source, const Directive& directive, Position element);
  // A finding at the comment of `directive` when `code` is no code.
  void NoteUnknown(const SourceText& source, const std::string& code, const Directive& directive);

  std::set<std::string> wholeFile_;                       // codes off for the file
  std::set<std::pair<Position, std::string>> atElement_;  // codes off at one element
  std::vector<KOLVAdvMergeFinding> findings_;
};

#endif
