/*
 * Writes the checker's results as text straight to the borrowed stream, in the order the calls
 * arrive. Begin comes before the files and OnFile runs once for each of them, while an ini check
 * goes through OnIni alone. When only findings are wanted, these three entry points print findings
 * without notes and leave out everything else. Labelled values go through PrintField, which aligns
 * and escapes them.
 */
#include "TextDocument.h"

#include <iomanip>

#include "FindingList.h"
#include "KOLVVisibleLines.h"
#include "KOLVVisibleText.h"
#include "Terminal.h"

namespace {

constexpr int kLabelWidth = 25;  // the column where the values of the text output start

}  // namespace

FindingText::Style TextDocument::TerminalStyle(ColourChoice colour) {
  // The two answers can differ: under kAuto, a terminal with NO_COLOR set gets source lines but no
  // colour. Under kAlways neither the terminal nor NO_COLOR is asked, so a pipe gets both.
  const bool terminal = colour == ColourChoice::kAlways ||
                        (colour == ColourChoice::kAuto && Terminal::OutputIsTerminal());
  const bool painted = colour == ColourChoice::kAlways ||
                       (colour == ColourChoice::kAuto && Terminal::OutputTakesColour());
  return {painted, terminal, Terminal::OutputColumns()};
}

void TextDocument::PrintFindings(const std::vector<KOLVAdvMergeFinding>& findings, bool withNotes,
                                 const FileCheck* file) {
  for (const KOLVAdvMergeFinding& finding : findings) {
    if (withNotes || !FindingList::IsNote(finding)) {
      // A finding about another file is printed without source, since its line number would pick
      // an unrelated line of this one.
      const bool ofFile = file != nullptr && finding.file == file->path;
      out_ << findingText_.Of(finding, ofFile ? &file->source : nullptr);
    }
  }
}

void TextDocument::PrintField(const std::string& label, const std::string& value) {
  // The width holds for the label alone and resets after it. A label of 25 characters or more is
  // not cut, and its value follows with no gap; only the value is escaped, so labels must be plain
  // text.
  out_ << std::left << std::setw(kLabelWidth) << label << KOLVVisibleText(value) << "\n";
}

void TextDocument::PrintSwitch(const SwitchCheck& check) {
  out_ << "Environment\n";
  for (std::size_t i = 0; i < check.variables.size(); ++i) {
    // The values are matched to kHomeVariables by index, so both must keep the same order. A
    // variable that is set but empty prints an empty value, not "(not set)".
    const auto& value = check.variables[i];
    PrintField(std::string("  ") + SwitchCheck::kHomeVariables[i], value ? *value : "(not set)");
  }
  PrintField("XMpLant home", check.HomeText());
  PrintField("Advanced merging", check.MergingOn() ? "on" : "off");
  out_ << "\nHow the merge switch decided\n";
  PrintFindings(check.findings, true);
  out_ << "\n";
}

void TextDocument::PrintRule(const std::string& key, const KOLVAdvMerge& rule) {
  out_ << "  " << KOLVVisibleText(key) << "\n";
  PrintField("    operation", hostrules::OperationName(rule.GetOperation()));
  PrintField("    selectors",
             hostrules::JoinSelectors(hostrules::SelectorTexts(rule.GetSelectors())));
  for (const auto* group : rule.GetExclusion()) {
    if (group != nullptr) {
      PrintField("    exclusion", hostrules::JoinSelectors(hostrules::SelectorTexts(*group)));
    }
  }
}

void TextDocument::PrintRules(const hostrules::RuleSet& rules) {
  for (hostrules::MapKind kind : hostrules::kMapKinds) {
    out_ << "\n" << hostrules::MapName(kind) << " rules (" << rules.Count(kind) << ")\n";
    for (const auto& [key, rule] : rules.Sorted(kind)) {
      PrintRule(key, *rule);
    }
  }
}

void TextDocument::PrintTotals(const FileCheck& check) {
  const hostrules::LoadOutcome& load = check.load;
  out_ << "\n";
  PrintField("Load returned", std::to_string(load.result));
  for (hostrules::MapKind kind : hostrules::kMapKinds) {
    PrintField(std::string("Filed in ") + hostrules::MapName(kind),
               std::to_string(check.rules.Count(kind)));
  }
  PrintField("Warnings", load.warnings.empty() ? "none" : std::to_string(load.warnings.size()));
  for (const std::string& warning : load.warnings) {
    out_ << "  " << KOLVVisibleText(warning) << "\n";
  }
}

void TextDocument::PrintFile(const FileCheck& check) {
  PrintField("Rules file", check.path);
  PrintFindings(check.findings, false, &check);
  // Without readable text there was nothing to load, so the path and the findings are the whole
  // report.
  if (!check.readable) {
    return;
  }
  if (!check.load.parserReport.empty()) {
    out_ << "\nParser report\n" << KOLVVisibleLines(check.load.parserReport);
  }
  // Only a negative result is a failure. A result of 0 still prints the rules and totals, with
  // whatever counts the maps hold.
  if (check.load.result < 0) {
    out_ << "\nLoad failed (" << check.load.result << "): no rules were filed.\n";
    return;
  }
  PrintRules(check.rules);
  PrintTotals(check);
}

void TextDocument::Begin(const SwitchCheck* switchCheck, bool mergingOff) {
  if (findingsOnly_) {
    if (switchCheck != nullptr) {
      PrintFindings(switchCheck->findings, false);
    }
    return;
  }
  if (switchCheck != nullptr) {
    PrintSwitch(*switchCheck);
  }
  if (mergingOff) {
    out_ << "No rules file is in effect.\n";
  }
}

void TextDocument::OnFile(const FileCheck& file, ExitStatus) {
  if (findingsOnly_) {
    PrintFindings(file.findings, false, &file);
    return;
  }
  // The empty line goes between files, not before the first: two files give one separator.
  out_ << (afterFile_ ? "\n" : "");
  afterFile_ = true;
  PrintFile(file);
}

void TextDocument::OnIni(const IniCheck& ini) {
  // The notes are the steps of reading the ini, so they are kept unless only findings are wanted.
  PrintFindings(ini.findings, !findingsOnly_);
  if (!findingsOnly_) {
    PrintField("Rules file named",
               ini.scan.value ? *ini.scan.value : "none: advanced merging is off");
  }
}
