// The start-tag count of rules files.
#include "KOLVStartTagCount.h"

#include <algorithm>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define KOLV_START_TAG_SSE2 1
#endif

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

// What a character of no markup does in a state: nothing, add to the value text, or more (it
// leaves a state that lasts one character, or adds to a reference's name).
enum Other : std::uint8_t { kKeeps, kCounts, kMoves };

struct Transitions {
  std::uint8_t next[kStates][kClasses] = {};
  bool counted[kStates] = {};  // in an attribute value or a reference: Take counts characters
  Other other[kStates] = {};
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
    const bool value = s == kInQuotes || s == kInApostrophes;
    t.counted[s] = value || s == kQuotesReference || s == kApostrophesReference;
    t.other[s] = t.next[s][kOther] != s || (t.counted[s] && !value) ? kMoves
                 : value                                            ? kCounts
                                                                    : kKeeps;
  }
  return t;
}

constexpr Transitions kTransitions = MakeTransitions();

// The characters that open or close markup, the only ones whose class is not kOther.
constexpr char kMarkup[] = {'<', '>', '"', '\'', '!', '?', '/', '-', '[', ']', '&', ';'};

struct ByteClasses {
  Class of[256] = {};
};

constexpr ByteClasses MakeByteClasses() {
  ByteClasses classes;
  for (int b = 0; b < 256; ++b) {
    classes.of[b] = ClassOf(static_cast<char32_t>(b));
  }
  return classes;
}

constexpr ByteClasses kByteClasses = MakeByteClasses();

// What the 16 bytes (or fewer) from a block's start are: a bit for each byte outside 0x20 to
// 0x7F, and one for each character of markup.
struct BlockBits {
  std::uint32_t unprintable;
  std::uint32_t markup;
};

BlockBits ScanEach(const unsigned char* bytes, std::size_t size) {
  BlockBits bits{0, 0};
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char b = bytes[i];
    bits.unprintable |= static_cast<std::uint32_t>(b < 0x20 || b > 0x7F) << i;
    bits.markup |= static_cast<std::uint32_t>(kByteClasses.of[b] != kOther) << i;
  }
  return bits;
}

constexpr std::size_t kBlock = 16;

BlockBits ScanBlock(const unsigned char* bytes) {
#ifdef KOLV_START_TAG_SSE2
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  // As signed bytes, those from 0x80 up are negative: one comparison finds them and the
  // control characters together.
  const __m128i unprintable = _mm_cmplt_epi8(v, _mm_set1_epi8(0x20));
  __m128i markup = _mm_setzero_si128();
  for (char c : kMarkup) {
    markup = _mm_or_si128(markup, _mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
  }
  return {static_cast<std::uint32_t>(_mm_movemask_epi8(unprintable)),
          static_cast<std::uint32_t>(_mm_movemask_epi8(markup))};
#else
  return ScanEach(bytes, kBlock);
#endif
}

// The index of the lowest bit set in `bits`, which is not 0.
unsigned LowestBit(std::uint32_t bits) {
#if defined(__GNUC__) || defined(__clang__)
  return static_cast<unsigned>(__builtin_ctz(bits));
#else
  unsigned i = 0;
  for (; (bits & 1) == 0; bits >>= 1) {
    ++i;
  }
  return i;
#endif
}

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
  const std::uint8_t next = kTransitions.next[before][c < 0x100 ? kByteClasses.of[c] : kOther];
  state_ = next & kStateBits;
  if (kTransitions.counted[before] || kTransitions.counted[state_]) {
    Count(before, c);
  }
  if (next & kStartTag) {
    attributes_ = 0;
  } else if ((next & kValue) && ++attributes_ > kMaxAttributes) {
    return false;
  }
  return true;
}

void KOLVStartTagCount::Count(std::uint8_t before, char32_t c) {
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
}

KOLVStartTagCount::Run KOLVStartTagCount::TakePrintable(const unsigned char* bytes,
                                                        std::size_t size) {
  std::size_t at = 0;
  while (at < size) {
    const std::size_t block = std::min(size - at, kBlock);
    BlockBits bits = block == kBlock ? ScanBlock(bytes + at) : ScanEach(bytes + at, block);
    const std::size_t printable = bits.unprintable != 0 ? LowestBit(bits.unprintable) : block;
    bits.markup &= (std::uint32_t{1} << printable) - 1;
    std::size_t i = 0;  // of the block's characters taken
    for (; bits.markup != 0; bits.markup &= bits.markup - 1) {
      const std::size_t markup = LowestBit(bits.markup);
      TakeOthers(bytes + at + i, markup - i);
      i = markup + 1;
      if (!Take(bytes[at + markup])) {
        return {at + i, true};
      }
    }
    TakeOthers(bytes + at + i, printable - i);
    at += printable;
    if (printable < block) {
      break;
    }
  }
  return {at, false};
}

void KOLVStartTagCount::TakeOthers(const unsigned char* bytes, std::size_t count) {
  // A reference keeps the first characters of its name; a state that lasts one character
  // leaves on the first. Neither opens a value, so the count cannot pass the limit here.
  for (; count > 0 && kTransitions.other[state_] == kMoves; --count) {
    Take(*bytes++);
  }
  if (kTransitions.other[state_] == kCounts) {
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
