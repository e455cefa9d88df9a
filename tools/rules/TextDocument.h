// The checker's text output (--format text, and gcc): each finding as a line in the form
// compilers use (FindingText), then, unless only the findings are asked for, what the merge
// switch decided, every rule filed by map in key order, what Load returned and the warnings
// fired; for an XmPlant.ini every step and the rules file it names. Values from the files and
// the environment are escaped (KOLVVisibleText). Writes to the stream it is given, which it
// borrows for its lifetime.
#ifndef KOLV_TOOLS_TEXT_DOCUMENT_H
#define KOLV_TOOLS_TEXT_DOCUMENT_H

#include <ostream>
#include <string>
#include <vector>

#include "CheckFormatter.h"
#include "FindingText.h"

class TextDocument : public CheckFormatter {
 public:
  // `findingsOnly`: the findings alone, without the switch's steps, the rules and the totals.
  TextDocument(std::ostream& out, FindingText::Style style, bool findingsOnly)
      : out_(out), findingText_(style), findingsOnly_(findingsOnly) {}

  // The style on standard output for `colour`: colour and source lines on a terminal (or
  // always, or never), cut to its width.
  static FindingText::Style TerminalStyle(ColourChoice colour);

  void Begin(const SwitchCheck* switchCheck, bool mergingOff) override;
  void OnFile(const FileCheck& file, ExitStatus status) override;
  void End(ExitStatus) override {}
  void OnIni(const IniCheck& ini) override;

 private:
  // The findings, or with notes every step too; those about `file` with its source lines (a
  // file's findings may be about its folder's config too).
  void PrintFindings(const std::vector<KOLVAdvMergeFinding>& findings, bool withNotes,
                     const FileCheck* file = nullptr);
  void PrintField(const std::string& label, const std::string& value);
  void PrintSwitch(const SwitchCheck& check);
  void PrintRule(const std::string& key, const KOLVAdvMerge& rule);
  void PrintRules(const hostrules::RuleSet& rules);
  void PrintTotals(const FileCheck& check);
  void PrintFile(const FileCheck& check);

  std::ostream& out_;
  const FindingText findingText_;
  const bool findingsOnly_;
  bool afterFile_ = false;  // a file was printed: the next is set off by an empty line
};

#endif
