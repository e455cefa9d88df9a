// The start-tag count of rules files.
#include "KOLVStartTagCount.h"

#include <algorithm>
#include <utility>

namespace {

// In a well-formed document each attribute has one quoted value, so the values opened in one
// start tag are its attributes.
enum Class : std::uint8_t {
  kOther,
  kLess,
  kGreater,
  kQuote,
  kApostrophe,
  kExclamation,
  kQuestion,
  kSlash,
  kDash,
  kOpenBracket,
  kCloseBracket,
  kAmpersand,
  kSemicolon,
  kClasses
};

constexpr Class ClassOf(char32_t c) {
  switch (c) {
    case '<':
      return kLess;
    case '>':
      return kGreater;
    case '"':
      return kQuote;
    case '\'':
      return kApostrophe;
    case '!':
      return kExclamation;
    case '?':
      return kQuestion;
    case '/':
      return kSlash;
    case '-':
      return kDash;
    case '[':
      return kOpenBracket;
    case ']':
      return kCloseBracket;
    case '&':
      return kAmpersand;
    case ';':
      return kSemicolon;
    default:
      return kOther;
  }
}

// In a comment or processing instruction of the DOCTYPE's internal subset the same states
// exist again, returning to the subset instead of the text.
enum State : std::uint8_t {
  kText,
  kOpen,
  kTag,
  kInQuotes,
  kInApostrophes,
  kQuotesReference,  // a reference in an attribute value, from '&' to ';'
  kApostrophesReference,
  kEndTag,
  kPi,
  kPiEnd,
  kBang,
  kCommentOpen,
  kComment,
  kCommentDash,
  kCommentEnd,
  kCData,
  kCDataBracket,
  kCDataEnd,
  kDoctype,
  kDoctypeQuotes,
  kDoctypeApostrophes,
  kSubset,
  kSubsetQuotes,
  kSubsetApostrophes,
  kSubsetOpen,
  kSubsetBang,
  kSubsetCommentOpen,
  kSubsetComment,
  kSubsetCommentDash,
  kSubsetCommentEnd,
  kSubsetPi,
  kSubsetPiEnd,
  kStates
};

// A transition's flags, beside the next state: a start tag begins, or one of its values opens.
constexpr std::uint8_t kStartTag = 0x40;
constexpr std::uint8_t kValue = 0x80;
constexpr std::uint8_t kStateBits = 0x3F;
static_assert(kStates <= kStateBits, "flags above the states");

struct Transitions {
  std::uint8_t next[kStates][kClasses] = {};
  bool plain[kStates][256] = {};  // bytes that leave the state as it is and need no other look
};

constexpr Transitions MakeTransitions() {
  Transitions t;
  // Every state stays on every class but those listed; `other` is where a state goes on the
  // classes not listed, for states that last one character.
  auto all = [&t](State from, State to) {
    for (int c = 0; c < kClasses; ++c) {
      t.next[from][c] = to;
    }
  };
  auto on = [&t](State from, Class c, std::uint8_t to) { t.next[from][c] = to; };
  // A literal in quotes or apostrophes from `from` and back; `flag` marks its opening.
  auto quoted = [&](State from, State quotes, State apostrophes, std::uint8_t flag) {
    on(from, kQuote, quotes | flag);
    on(from, kApostrophe, apostrophes | flag);
    on(quotes, kQuote, from);
    on(apostrophes, kApostrophe, from);
  };
  // "<?" seen: to "?>", then to `after`.
  auto pi = [&](State body, State end, State after) {
    on(body, kQuestion, end);
    all(end, body);
    on(end, kQuestion, end);
    on(end, kGreater, after);
  };
  // From `body` to the end of markup closed by two `c` and ">" ("-->", "]]>"), then to `after`.
  auto closedBy = [&](State body, Class c, State once, State twice, State after) {
    on(body, c, once);
    all(once, body);
    on(once, c, twice);
    all(twice, body);
    on(twice, c, twice);
    on(twice, kGreater, after);
  };
  // "<!-" seen: one more "-", then to "-->", then to `after`.
  auto comment = [&](State open, State body, State dash, State end, State after) {
    all(open, body);
    closedBy(body, kDash, dash, end, after);
  };
  for (int s = 0; s < kStates; ++s) {
    all(static_cast<State>(s), static_cast<State>(s));
  }
  on(kText, kLess, kOpen | kStartTag);
  all(kOpen, kTag);
  on(kOpen, kExclamation, kBang);
  on(kOpen, kQuestion, kPi);
  on(kOpen, kSlash, kEndTag);
  quoted(kTag, kInQuotes, kInApostrophes, kValue);
  for (const auto& [value, reference] :
       {std::pair{kInQuotes, kQuotesReference}, {kInApostrophes, kApostrophesReference}}) {
    on(value, kAmpersand, reference);
    on(reference, kSemicolon, value);
  }
  on(kTag, kGreater, kText);
  on(kEndTag, kGreater, kText);
  pi(kPi, kPiEnd, kText);
  all(kBang, kDoctype);
  on(kBang, kDash, kCommentOpen);
  on(kBang, kOpenBracket, kCData);
  comment(kCommentOpen, kComment, kCommentDash, kCommentEnd, kText);
  closedBy(kCData, kCloseBracket, kCDataBracket, kCDataEnd, kText);
  quoted(kDoctype, kDoctypeQuotes, kDoctypeApostrophes, 0);
  on(kDoctype, kOpenBracket, kSubset);
  on(kDoctype, kGreater, kText);
  quoted(kSubset, kSubsetQuotes, kSubsetApostrophes, 0);
  on(kSubset, kLess, kSubsetOpen);
  on(kSubset, kCloseBracket, kDoctype);
  all(kSubsetOpen, kSubset);
  on(kSubsetOpen, kExclamation, kSubsetBang);
  on(kSubsetOpen, kQuestion, kSubsetPi);
  all(kSubsetBang, kSubset);
  on(kSubsetBang, kDash, kSubsetCommentOpen);
  comment(kSubsetCommentOpen, kSubsetComment, kSubsetCommentDash, kSubsetCommentEnd, kSubset);
  pi(kSubsetPi, kSubsetPiEnd, kSubset);
  for (int s = 0; s < kStates; ++s) {
    for (int b = 0x20; b < 0x80; ++b) {
      t.plain[s][b] = t.next[s][ClassOf(static_cast<char32_t>(b))] == s;
    }
  }
  return t;
}

constexpr Transitions kTransitions = MakeTransitions();

}  // namespace

namespace {

bool InValue(std::uint8_t state) {
  return state == kInQuotes || state == kInApostrophes;
}

bool InReference(std::uint8_t state) {
  return state == kQuotesReference || state == kApostrophesReference;
}

// The first four characters of a name, one a byte.
constexpr std::uint32_t Packed(const char* name) {
  std::uint32_t packed = 0;
  for (; *name != '\0'; ++name) {
    packed = packed << 8 | static_cast<unsigned char>(*name);
  }
  return packed;
}

}  // namespace

bool KOLVStartTagCount::Take(char32_t c) {
  const std::uint8_t before = state_;
  const std::uint8_t next = kTransitions.next[state_][ClassOf(c)];
  state_ = next & kStateBits;
  if (InValue(before) && state_ == before) {
    valueText_ += c > 0xFFFF ? 2 : 1;  // in UTF-16 code units, as the parser keeps values
  } else if (InReference(state_)) {
    if (!InReference(before)) {
      referenceName_ = 0;
      referenceLength_ = 0;
    } else if (referenceLength_++ < 4) {
      referenceName_ = referenceName_ << 8 | (c < 0x80 ? static_cast<std::uint32_t>(c) : 0xFF);
    }
  } else if (InReference(before)) {
    valueText_ += ReferenceText();
  }
  if (next & kStartTag) {
    attributes_ = 0;
  } else if ((next & kValue) && ++attributes_ > kMaxAttributes) {
    return false;
  }
  return true;
}

const bool* KOLVStartTagCount::Plain() const {
  return kTransitions.plain[state_];
}

void KOLVStartTagCount::TakePlain(std::uint64_t count) {
  if (InValue(state_)) {
    valueText_ += count;
  }
}

std::uint64_t KOLVStartTagCount::ReferenceText() const {
  // A character reference gives one character, or a surrogate pair; the five predefined
  // entities one character each; any other entity's text is not the file's own.
  if (referenceLength_ > 0 && referenceName_ >> (8 * (std::min(referenceLength_, 4u) - 1)) == '#') {
    return 2;
  }
  if (referenceLength_ > 4) {
    return 0;
  }
  for (const char* predefined : {"lt", "gt", "amp", "quot", "apos"}) {
    if (referenceName_ == Packed(predefined)) {
      return 1;
    }
  }
  return 0;
}
