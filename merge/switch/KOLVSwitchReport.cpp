#include "KOLVSwitchReport.h"

#include <algorithm>
#include <utility>

#include "KOLVVisibleText.h"

namespace {

constexpr std::size_t kShownBytes = 80;  // longer texts are shortened in reports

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
  return AboutFile(KOLVFindingKindOf(kind).severity, KOLVFindingKindOf(kind).code, file, line,
                   column, std::move(message));
}

KOLVAdvMergeFinding KOLVVariableNote(const char* variable, std::string message) {
  return AboutVariable(KOLVAdvMergeFinding::Severity::kNote, "", variable, std::move(message));
}

KOLVAdvMergeFinding KOLVVariableWarning(KOLVFindingKind kind, const char* variable,
                                        std::string message) {
  return AboutVariable(KOLVFindingKindOf(kind).severity, KOLVFindingKindOf(kind).code, variable,
                       std::move(message));
}

std::string KOLVShown(std::string_view text) {
  std::size_t kept = std::min(text.size(), kShownBytes);
  // Shortened on a character boundary: never in the middle of a UTF-8 sequence.
  while (kept < text.size() && kept > 0 &&
         (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80) {
    --kept;
  }
  std::string shown = "\"";
  std::string_view rest = text.substr(0, kept);
  for (std::size_t quote; (quote = rest.find_first_of("\"\\")) != std::string_view::npos;
       rest.remove_prefix(quote + 1)) {
    KOLVAppendVisibleText(shown, rest.substr(0, quote));
    shown += {'\\', rest[quote]};
  }
  KOLVAppendVisibleText(shown, rest);
  return shown + (kept < text.size() ? "...\"" : "\"");
}
