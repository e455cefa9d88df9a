#include "KOLVIniLint.h"

#include <utility>

#include "KOLVNearestName.h"
#include "KOLVSwitchReport.h"
#include "KOLVTextPieces.h"

namespace {

using Kind = KOLVFindingKind;

constexpr char kFilterHeader[] = "[filter]";
constexpr char kKeyName[] = "Merge";
constexpr char kBlanks[] = " \t";
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

// " (names are case-sensitive)" when the two differ in case only, else nothing.
std::string CaseNote(std::string_view written, std::string_view meant) {
  return written.size() == meant.size() && KOLVEditDistance(written, meant) == 0
             ? " (names are case-sensitive)"
             : "";
}

bool IsBlank(char c) {
  return std::string_view(kBlanks).find(c) != std::string_view::npos;
}

// A name that begins with "Merge" and goes on for more than a typo's two characters is a key
// of its own (MergeLevel=, MergeMode=), not a misspelt "Merge=".
bool IsLongerKeyName(std::string_view name) {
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
    const unsigned char c = static_cast<unsigned char>(value[at]);
    if ((c < 0x20 && c != '\t') || c == 0x7F) {
      return at;
    }
  }
  return std::string_view::npos;
}

}  // namespace

void KOLVIniLint::Warn(KOLVFindingKind kind, unsigned long number, unsigned long column,
                       std::string message) const {
  reporter_.Report(KOLVFileWarning(kind, path_, number, column, std::move(message)));
}

void KOLVIniLint::CheckEncoding(unsigned long number, std::string_view head, std::size_t nul) {
  if (number == 1 && (KOLVStartsWith(head, "\xFF\xFE") || KOLVStartsWith(head, "\xFE\xFF"))) {
    sawNul_ = true;
    Warn(Kind::kIniNotText, number, 1,
         "XmPlant.ini is UTF-16 (it begins with a UTF-16 byte order mark); it is read byte by "
         "byte, so no line can be \"[filter]\" or hold \"Merge=\": save it as plain text "
         "(UTF-8 without a byte order mark)");
  } else if (number == 1 && KOLVStartsWith(head, kUtf8Mark)) {
    Warn(Kind::kIniBom, number, 1,
         "XmPlant.ini begins with a UTF-8 byte order mark, which becomes part of the first "
         "line (a \"[filter]\" there is no header): save the file without a byte order mark");
  } else if (!sawNul_ && nul != std::string_view::npos) {
    sawNul_ = true;
    Warn(Kind::kIniNotText, number, nul + 1,
         "holds a NUL byte, which ends the text of its line as it ends a C string: nothing "
         "behind it on the line is read, as a header, a key or a value (a file with NUL bytes "
         "throughout is probably UTF-16: save it as plain text, UTF-8 without a byte order "
         "mark)");
  }
}

void KOLVIniLint::CheckKeyLine(unsigned long number, std::string_view line, std::size_t key,
                               std::size_t equals, std::string_view value) const {
  const unsigned long valueColumn = equals + 2;
  const std::string_view before = KOLVTrimmed(line.substr(0, key));
  if (!before.empty() && (before.front() == ';' || before.front() == '#')) {
    Warn(Kind::kIniComment, number, 1,
         "XmPlant.ini has no comment syntax: this line is the key line all the same, and "
         "names the rules file " +
             KOLVShown(value));
  } else if (equals < key) {
    Warn(Kind::kIniValueAfterFirstEquals, number, valueColumn,
         "the value is everything behind the first \"=\" of the line, not behind \"Merge=\": " +
             KOLVShown(value));
  } else if (!before.empty()) {
    Warn(Kind::kIniKeyInsideLine, number, key + 1,
         "\"Merge=\" is found inside " + KOLVShown(line.substr(0, key + 6)) +
             ": this line is taken as the key line");
  }
  CheckValue(number, valueColumn, value);
}

// What in the value becomes part of the rules file's name without being meant to.
void KOLVIniLint::CheckValue(unsigned long number, unsigned long valueColumn,
                             std::string_view value) const {
  if (!value.empty() && (value.front() == '"' || value.front() == '\'' || value.back() == '"' ||
                         value.back() == '\'')) {
    Warn(Kind::kIniQuotedValue, number, valueColumn,
         "quotes are not removed: they become part of the rules file's name " + KOLVShown(value));
  }
  if (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back()))) {
    Warn(Kind::kIniValueBlanks, number, valueColumn,
         "blanks around the value are not removed: they become part of the rules file's "
         "name " +
             KOLVShown(value));
  }
  if (value.empty()) {
    Warn(Kind::kIniEmptyValue, number, valueColumn,
         "the value is empty: the rules file's path names the Filter folder itself");
  }
  if (const std::size_t comment = InlineComment(value); comment != std::string_view::npos) {
    Warn(Kind::kIniInlineComment, number, valueColumn + comment,
         "XmPlant.ini has no comment syntax: " + KOLVShown(value.substr(comment)) +
             " is part of the rules file's name " + KOLVShown(value));
  }
  if (const std::size_t control = ControlCharacter(value); control != std::string_view::npos) {
    Warn(Kind::kIniControlCharacter, number, valueColumn + control,
         "the value holds the control character " + KOLVShown(value.substr(control, 1)) +
             ", which becomes part of the rules file's name " + KOLVShown(value));
  }
}

void KOLVIniLint::CheckLineNotTaken(unsigned long number, std::string_view line, std::size_t key,
                                    std::string_view section, bool inFilterSection) const {
  if (key != std::string_view::npos) {
    Warn(Kind::kIniKeyOutsideFilter, number, key + 1,
         section.empty() ? "\"Merge=\" before any section header: not read"
                         : "\"Merge=\" in section " + KOLVShown(section) +
                               ", not in a [filter] section: not read");
    return;
  }
  const std::size_t equals = line.find('=');
  if (!inFilterSection || equals == std::string_view::npos) {
    return;
  }
  const std::string_view name = KOLVTrimmed(line.substr(0, equals));
  if (name == kKeyName) {
    Warn(Kind::kIniKeyMisspelled, number, 1,
         KOLVShown(line.substr(0, equals + 1)) +
             " is not the key: the key is exactly \"Merge=\", with no blank before \"=\"");
  } else if (!IsLongerKeyName(name) && KOLVNearestName(name, {kKeyName}) != nullptr) {
    Warn(Kind::kIniKeyMisspelled, number, 1,
         KOLVShown(line.substr(0, equals + 1)) + " is not the key" + CaseNote(name, kKeyName) +
             ": did you mean \"Merge=\"?");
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
  if (text == kFilterHeader) {
    if (!marked || text.size() + 3 != line.size()) {
      Warn(Kind::kIniSectionMisspelled, number, 1,
           KOLVShown(line) +
               " is not the header \"[filter]\": the line must be exactly "
               "\"[filter]\", with no blank before or behind");
    }
    return;
  }
  if (KOLVNearestName(text.substr(1, text.size() - 2), {"filter"}) != nullptr) {
    Warn(Kind::kIniSectionMisspelled, number, 1,
         KOLVShown(line) + " is not the header \"[filter]\"" + CaseNote(text, kFilterHeader) +
             ": did you mean \"[filter]\"?");
  }
}
