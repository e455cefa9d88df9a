/*
 * Builds findings in two shapes, one about a place in a file and one about a variable. The public
 * functions choose severity and code, fixed for notes and looked up by kind for the rest, and pass
 * them to two local helpers that fill in the fields.
 */
#include "KOLVSwitchReport.h"

#include <utility>

#include "KOLVVisibleText.h"

namespace {

// Leaves `variable` at its default; the message is taken by value and moved on, so a temporary is
// not copied.
KOLVAdvMergeFinding AboutFile(KOLVAdvMergeFinding::Severity severity, const char* code,
                              const std::string& file, unsigned long line, unsigned long column,
                              std::string message) {
  KOLVAdvMergeFinding finding;
  finding.severity = severity;
  finding.code = code;
  finding.file = file;
  finding.line = line;
  finding.column = column;
  finding.message = std::move(message);
  return finding;
}

// The counterpart of AboutFile: file, line and column keep their defaults.
KOLVAdvMergeFinding AboutVariable(KOLVAdvMergeFinding::Severity severity, const char* code,
                                  const char* variable, std::string message) {
  KOLVAdvMergeFinding finding;
  finding.severity = severity;
  finding.code = code;
  finding.variable = variable;
  finding.message = std::move(message);
  return finding;
}

}  // namespace

KOLVAdvMergeFinding KOLVFileNote(const std::string& file, unsigned long line, std::string message) {
  return AboutFile(KOLVAdvMergeFinding::Severity::kNote, "", file, line, line != 0 ? 1 : 0,
                   std::move(message));
}

KOLVAdvMergeFinding KOLVFileWarning(KOLVFindingKind kind, const std::string& file,
                                    unsigned long line, unsigned long column, std::string message) {
  // Line and column pass through as given, with no column derived as in KOLVFileNote.
  return AboutFile(KOLVFindingKindOf(kind).severity, KOLVFindingKindOf(kind).code, file, line,
                   column, std::move(message));
}

KOLVAdvMergeFinding KOLVVariableNote(const char* variable, std::string message) {
  // A note has no KOLVFindingKind, hence the empty code.
  return AboutVariable(KOLVAdvMergeFinding::Severity::kNote, "", variable, std::move(message));
}

KOLVAdvMergeFinding KOLVVariableWarning(KOLVFindingKind kind, const char* variable,
                                        std::string message) {
  return AboutVariable(KOLVFindingKindOf(kind).severity, KOLVFindingKindOf(kind).code, variable,
                       std::move(message));
}
