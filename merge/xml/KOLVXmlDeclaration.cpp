// The XML declaration of rules files, read as the encoding check meets its characters.
#include "KOLVXmlDeclaration.h"

namespace {

bool IsXmlSpace(char32_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

constexpr std::string_view kXml = "<?xml";
constexpr std::string_view kKeyword = "encoding";

}  // namespace

bool KOLVXmlDeclaration::Take(char32_t c, const Place& place) {
  if (state_ == State::kDone) {
    return true;
  }
  // Checked before the switch, so these characters end the text in any state. A '>' inside the
  // quotes therefore leaves the encoding undeclared, although name_ keeps the characters gathered
  // so far.
  if (c == 0 || c >= 0x80 || c == '>') {
    // The end of the text read: a name read whole stands.
    End(state_ == State::kNamed);
    return true;
  }
  switch (state_) {
    case State::kXml:
      // matched_ runs from 0 to 5 over "<?xml", and at 5 the character must be a blank, which
      // takes it to 6 and on to kSeek. So "<?xml-stylesheet" fails at its '-'.
      if (matched_ < kXml.size() ? c != static_cast<unsigned char>(kXml[matched_])
                                 : !IsXmlSpace(c)) {
        End(false);
      } else if (++matched_ > kXml.size()) {
        state_ = State::kSeek;
        matched_ = 0;
      }
      break;
    case State::kSeek:
      // The first "encoding", wherever it stands ('e' occurs in it only first).
      matched_ = c == static_cast<unsigned char>(kKeyword[matched_]) ? matched_ + 1
                 : c == 'e'                                          ? 1
                                                                     : 0;
      // Leaving kSeek at 8 also keeps kKeyword[matched_] within the keyword on the next character.
      if (matched_ == kKeyword.size()) {
        state_ = State::kKey;
      }
      break;
    case State::kKey:
      if (c == '=') {
        state_ = State::kEquals;
      } else if (!IsXmlSpace(c)) {
        End(false);
      }
      break;
    case State::kEquals:
      if (c == '"' || c == '\'') {
        quote_ = static_cast<char>(c);
        nameBegins_ = true;
        state_ = State::kValue;
      } else if (!IsXmlSpace(c)) {
        End(false);
      }
      break;
    case State::kValue:
      // Noted before the quote test, so an empty name has the place of its closing quote.
      if (nameBegins_) {
        nameAt_ = place;
        nameBegins_ = false;
      }
      if (c == static_cast<unsigned char>(quote_)) {
        state_ = State::kNamed;
      } else if (nameSize_ < kNameBytes) {
        name_[nameSize_++] = static_cast<char>(c);
      }
      break;
    case State::kNamed:
    case State::kDone:
      break;
  }
  return Done();
}

void KOLVXmlDeclaration::Finish() {
  // Without this test, a second End would see kDone instead of kNamed and clear declares_.
  if (!Done()) {
    End(state_ == State::kNamed);
  }
}

void KOLVXmlDeclaration::End(bool declares) {
  declares_ = declares;
  state_ = State::kDone;
}
