// The findings of the merge switch and its ini lint, composed only for a reporter: who is
// about what (a file and line, or a variable), and text from the files and the environment
// shown so that it reads as one quoted value. Pure functions, safe from any thread; a finding
// is a plain value that the reporter copies.
#ifndef KOLV_SWITCH_REPORT_H
#define KOLV_SWITCH_REPORT_H

#include <string>
#include <string_view>

#include "KOLVAdvMergeReporter.h"
#include "KOLVFindingKind.h"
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
// A finding of `kind` (its code and severity from the kinds' table) about a file.
KOLVAdvMergeFinding KOLVFileWarning(KOLVFindingKind kind, const std::string& file,
                                    unsigned long line, unsigned long column, std::string message);
KOLVAdvMergeFinding KOLVVariableNote(const char* variable, std::string message);
KOLVAdvMergeFinding KOLVVariableWarning(KOLVFindingKind kind, const char* variable,
                                        std::string message);

#endif
