// The findings of the merge switch and its ini lint, composed only for a reporter: who is
// about what (a file and line, or a variable), and text from the files and the environment
// shown so that it reads as one quoted value. A warning's text is its kind's row
// (KOLVFindingOf<kind>, KOLVFindingMessage.h); a note's is the step's own. Pure functions,
// safe from any thread; a finding is a plain value that the reporter copies.
#ifndef KOLV_SWITCH_REPORT_H
#define KOLV_SWITCH_REPORT_H

#include <string>

#include "KOLVAdvMergeReporter.h"
#include "KOLVFindingMessage.h"
#include "KOLVVisibleText.h"  // KOLVShown, for the switch and its lint

// Calls the reporter, if any, with what `compose` makes: without one, nothing is composed.
template <typename Compose>
void KOLVTell(KOLVAdvMergeReporter* reporter, Compose compose) {
  if (reporter != nullptr) {
    reporter->Report(compose());
  }
}

// A step about a file; column 1 when it names a line.
KOLVAdvMergeFinding KOLVFileNote(const std::string& file, unsigned long line, std::string message);
KOLVAdvMergeFinding KOLVVariableNote(const char* variable, std::string message);

// `finding` (of a kind, with its message) placed in a file, or said of a variable.
KOLVAdvMergeFinding KOLVInFile(KOLVAdvMergeFinding finding, const std::string& file,
                               unsigned long line, unsigned long column);
KOLVAdvMergeFinding KOLVOfVariable(KOLVAdvMergeFinding finding, const char* variable);

#endif
