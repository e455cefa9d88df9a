#include "KOLVIniLint.h"

#include <utility>

#include "KOLVNearestName.h"
#include "KOLVSwitchReport.h"
#include "KOLVTextPieces.h"

namespace {

using Kind = KOLVFindingKind;
namespace slot = kolv_slot;

constexpr char kFilterHeader[] = "[filter]";
constexpr char kKeyName[] = "Merge";
constexpr char kBlanks[] = " \t";
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

// Whether the two differ in case only.
bool CaseOnly(std::string_view written, std::string_view meant) {
  return written.size() == meant.size() && KOLVEditDistance(written, meant) == 0;
}

bool IsBlank(char c) {
  return std::string_view(kBlanks).find(c) != std::string_view::npos;
}

// A name that begins with "Merge" and goes on for more than a typo's two characters is a key
// of its own (MergeLevel=, MergeMode=), not a misspelt "Merge=".
bool IsLongerKeyName(std::string_view name) {
  // sizeof counts the closing NUL, so keyLength is 5. "MergeLevel" (10 characters, more than 7) is
  // a longer key; "Merges" (6) is not, and stays open to the misspelling check.
  const std::size_t keyLength = sizeof kKeyName - 1;
  return name.size() > keyLength + 2 && KOLVEditDistance(name.substr(0, keyLength), kKeyName) == 0;
}

// The position of the first ";" or "#" behind a blank: what many ini dialects take for a
// comment behind the value. npos for none.
std::size_t InlineComment(std::string_view value) {
  for (std::size_t at = value.find_first_of(";#"); at != std::string_view::npos;
       at = value.find_first_of(";#", at + 1)) {
    if (at > 0 && IsBlank(value[at - 1])) {
      return at;
    }
  }
  return std::string_view::npos;
}

// The position of the first control character but the tab (a blank); npos for none.
std::size_t ControlCharacter(std::string_view value) {
  for (std::size_t at = 0; at < value.size(); ++at) {
    // Where char is signed, bytes from 0x80 up are negative and would count as less than 0x20, so
    // UTF-8 letters would be reported as control characters.
    const unsigned char c = static_cast<unsigned char>(value[at]);
    if ((c < 0x20 && c != '\t') || c == 0x7F) {
      return at;
    }
  }
  return std::string_view::npos;
}

}  // namespace

void KOLVIniLint::Warn(unsigned long number, unsigned long column,
                       KOLVAdvMergeFinding finding) const {
  reporter_.Report(KOLVInFile(std::move(finding), path_, number, column));
}

void KOLVIniLint::CheckEncoding(unsigned long number, std::string_view head, std::size_t nul) {
  if (number == 1 && (KOLVStartsWith(head, "\xFF\xFE") || KOLVStartsWith(head, "\xFE\xFF"))) {
    sawNul_ = true;
    Warn(number, 1, KOLVFindingOf<Kind::kIniNotText>(slot::kUtf16 = true));
  } else if (number == 1 && KOLVStartsWith(head, kUtf8Mark)) {
    Warn(number, 1, KOLVFindingOf<Kind::kIniBom>());
  } else if (!sawNul_ && nul != std::string_view::npos) {
    sawNul_ = true;
    Warn(number, nul + 1, KOLVFindingOf<Kind::kIniNotText>(slot::kUtf16 = false));
  }
}

void KOLVIniLint::CheckKeyLine(unsigned long number, std::string_view line, std::size_t key,
                               std::size_t equals, std::string_view value) const {
  const unsigned long valueColumn = equals + 2;
  const std::string_view before = KOLVTrimmed(line.substr(0, key));
  if (!before.empty() && (before.front() == ';' || before.front() == '#')) {
    Warn(number, 1, KOLVFindingOf<Kind::kIniComment>(slot::kValue = KOLVShown(value)));
  } else if (equals < key) {
    Warn(number, valueColumn,
         KOLVFindingOf<Kind::kIniValueAfterFirstEquals>(slot::kValue = KOLVShown(value)));
  } else if (!before.empty()) {
    Warn(number, key + 1,
         KOLVFindingOf<Kind::kIniKeyInsideLine>(slot::kWritten =
                                                    KOLVShown(line.substr(0, key + 6))));
  }
  CheckValue(number, valueColumn, value);
}

// What in the value becomes part of the rules file's name without being meant to.
void KOLVIniLint::CheckValue(unsigned long number, unsigned long valueColumn,
                             std::string_view value) const {
  if (!value.empty() && (value.front() == '"' || value.front() == '\'' || value.back() == '"' ||
                         value.back() == '\'')) {
    Warn(number, valueColumn,
         KOLVFindingOf<Kind::kIniQuotedValue>(slot::kValue = KOLVShown(value)));
  }
  if (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back()))) {
    Warn(number, valueColumn,
         KOLVFindingOf<Kind::kIniValueBlanks>(slot::kValue = KOLVShown(value)));
  }
  if (value.empty()) {
    Warn(number, valueColumn, KOLVFindingOf<Kind::kIniEmptyValue>());
  }
  if (const std::size_t comment = InlineComment(value); comment != std::string_view::npos) {
    Warn(number, valueColumn + comment,
         KOLVFindingOf<Kind::kIniInlineComment>(slot::kComment = KOLVShown(value.substr(comment)),
                                                slot::kValue = KOLVShown(value)));
  }
  if (const std::size_t control = ControlCharacter(value); control != std::string_view::npos) {
    Warn(number, valueColumn + control,
         KOLVFindingOf<Kind::kIniControlCharacter>(
             slot::kCharacter = KOLVShown(value.substr(control, 1)),
             slot::kValue = KOLVShown(value)));
  }
}

void KOLVIniLint::CheckLineNotTaken(unsigned long number, std::string_view line, std::size_t key,
                                    std::string_view section, bool inFilterSection) const {
  if (key != std::string_view::npos) {
    Warn(number, key + 1,
         KOLVFindingOf<Kind::kIniKeyOutsideFilter>(
             slot::kSection = section.empty() ? std::string() : KOLVShown(section)));
    return;
  }
  const std::size_t equals = line.find('=');
  if (!inFilterSection || equals == std::string_view::npos) {
    return;
  }
  const std::string_view name = KOLVTrimmed(line.substr(0, equals));
  const bool blanks = name == kKeyName;
  if (blanks || (!IsLongerKeyName(name) && KOLVNearestName(name, {kKeyName}) != nullptr)) {
    Warn(number, 1,
         KOLVFindingOf<Kind::kIniKeyMisspelled>(
             slot::kWritten = KOLVShown(line.substr(0, equals + 1)), slot::kBlanks = blanks,
             slot::kCase = CaseOnly(name, kKeyName)));
  }
}

void KOLVIniLint::CheckHeaderNearMiss(unsigned long number, std::string_view line) const {
  std::string_view text = line;
  const bool marked = number == 1 && KOLVStartsWith(text, kUtf8Mark);
  if (marked) {
    text.remove_prefix(3);
  }
  text = KOLVTrimmed(text);
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
    return;
  }
  const bool blanks = text == kFilterHeader;
  if (blanks ? !marked || text.size() + 3 != line.size()
             : KOLVNearestName(text.substr(1, text.size() - 2), {"filter"}) != nullptr) {
    Warn(number, 1,
         KOLVFindingOf<Kind::kIniSectionMisspelled>(slot::kWritten = KOLVShown(line),
                                                    slot::kBlanks = blanks,
                                                    slot::kCase = CaseOnly(text, kFilterHeader)));
  }
}
