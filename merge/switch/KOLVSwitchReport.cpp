/*
 * Builds each finding by value in two steps: a note begins as a finding with just its message,
 * then goes through the same placing function as a warning, which adds file and position or the
 * variable.
 */
#include "KOLVSwitchReport.h"

#include <utility>

namespace {

KOLVAdvMergeFinding Note(std::string message) {
  KOLVAdvMergeFinding finding;
  finding.message = std::move(message);
  return finding;
}

}  // namespace

KOLVAdvMergeFinding KOLVFileNote(const std::string& file, unsigned long line, std::string message) {
  return KOLVInFile(Note(std::move(message)), file, line, line != 0 ? 1 : 0);
}

KOLVAdvMergeFinding KOLVVariableNote(const char* variable, std::string message) {
  return KOLVOfVariable(Note(std::move(message)), variable);
}

KOLVAdvMergeFinding KOLVInFile(KOLVAdvMergeFinding finding, const std::string& file,
                               unsigned long line, unsigned long column) {
  finding.file = file;
  finding.line = line;
  finding.column = column;
  return finding;
}

KOLVAdvMergeFinding KOLVOfVariable(KOLVAdvMergeFinding finding, const char* variable) {
  finding.variable = variable;
  return finding;
}
