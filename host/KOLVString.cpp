#include "KOLVString.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

void AppendUTF8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// What a lead byte announces: how many continuation bytes follow, the range allowed for the
// first of them (which excludes overlong forms, surrogates and values above U+10FFFF), and
// the payload bits of the lead itself. `trailing` is 0 for a byte that cannot lead.
struct LeadByte {
  int trailing;
  unsigned int low, high;
  char32_t bits;
};

LeadByte ReadLead(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF)
    return {1, 0x80, 0xBF, lead & 0x1Fu};
  if (lead >= 0xE0 && lead <= 0xEF)
    return {2, lead == 0xE0 ? 0xA0u : 0x80u, lead == 0xED ? 0x9Fu : 0xBFu, lead & 0x0Fu};
  if (lead >= 0xF0 && lead <= 0xF4)
    return {3, lead == 0xF0 ? 0x90u : 0x80u, lead == 0xF4 ? 0x8Fu : 0xBFu, lead & 0x07u};
  return {0, 0, 0, 0};  // ASCII, a stray continuation byte or an invalid lead byte
}

// Whether the continuation byte at position `i` (0 the first after the lead) is allowed.
bool ContinuesAt(const LeadByte& lead, int i, unsigned char byte) {
  return i == 0 ? (byte >= lead.low && byte <= lead.high) : IsContinuation(byte);
}

// Decodes one UTF-8 sequence at `p` (zero-terminated). Returns the code point, or U+FFFD for
// a malformed sequence, and advances `p` past what was consumed: a whole valid sequence, or
// the longest prefix of one that could still have been valid (at least one byte), following
// the Unicode recommendation for substitution of maximal subparts. Never steps past the zero.
char32_t DecodeOne(const unsigned char*& p) {
  const unsigned char first = *p++;
  if (first < 0x80)
    return first;
  const LeadByte lead = ReadLead(first);
  if (lead.trailing == 0)
    return kReplacement;
  char32_t cp = lead.bits;
  for (int i = 0; i < lead.trailing; ++i) {
    if (!ContinuesAt(lead, i, *p))
      return kReplacement;  // the zero terminator is never a continuation
    cp = (cp << 6) | (*p & 0x3F);
    ++p;
  }
  return cp;
}

constexpr std::size_t kMalformed = static_cast<std::size_t>(-1);

// The number of code points in the `n` bytes at `p` when they are valid UTF-8, else
// kMalformed; one sequence after the other.
std::size_t CountIfValidBySequence(const unsigned char* p, std::size_t n) {
  const unsigned char* const end = p + n;
  std::size_t count = 0;
  for (; p != end; ++count) {
    const unsigned char first = *p++;
    if (first < 0x80)
      continue;
    const LeadByte lead = ReadLead(first);
    if (lead.trailing == 0 || end - p < lead.trailing)
      return kMalformed;
    for (int i = 0; i < lead.trailing; ++i) {
      if (!ContinuesAt(lead, i, *p++))
        return kMalformed;
    }
  }
  return count;
}

// Eight bytes as one number, the first in the lowest bits, whatever the machine's byte order
// (compilers make it one load).
std::uint64_t LoadWord(const unsigned char* p) {
  const auto byte = [p](int i) { return std::uint64_t{p[i]}; };
  return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24 | byte(4) << 32 | byte(5) << 40 |
         byte(6) << 48 | byte(7) << 56;
}

constexpr std::uint64_t kEach = 0x0101010101010101ULL;  // 1 in every byte
constexpr std::uint64_t kHigh = 0x8080808080808080ULL;  // the high bit of every byte

// The high bit of each byte of `word` that is zero (and possibly of bytes above one).
std::uint64_t ZeroBytes(std::uint64_t word) {
  return (word - kEach) & ~word & kHigh;
}

// The high bits of the eight bytes of `marks` (nothing else set) as bits 0 to 7.
std::uint32_t Gather(std::uint64_t marks) {
  return static_cast<std::uint32_t>((((marks >> 7) * 0x0102040810204080ULL) >> 56) & 0xFF);
}

// The number of bits set in `bits`, without a branch.
std::uint32_t CountBits(std::uint32_t bits) {
  bits = bits - ((bits >> 1) & 0x55555555u);
  bits = (bits & 0x33333333u) + ((bits >> 2) & 0x33333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0Fu;
  return (bits * 0x01010101u) >> 24;
}

// What the bytes of a block are, one bit per byte (bit i for byte i): which have bits 7, 6, 5
// and 4 set, and which are rare leads (C0, C1, E0, ED) that the check by blocks leaves to the
// check by sequence.
struct ByteBits {
  std::uint32_t bit7, bit6, bit5, bit4, rare;
};

// The eight bytes at `p`.
ByteBits BitsOf8(const unsigned char* p) {
  const std::uint64_t word = LoadWord(p);
  if ((word & kHigh) == 0)
    return {0, 0, 0, 0, 0};  // ASCII
  return {Gather(word & kHigh), Gather((word << 1) & kHigh), Gather((word << 2) & kHigh),
          Gather((word << 3) & kHigh),
          Gather(ZeroBytes((word & ~kEach) ^ (0xC0 * kEach)) | ZeroBytes(word ^ (0xE0 * kEach)) |
                 ZeroBytes(word ^ (0xED * kEach)))};
}

#if defined(__SSE2__)
// The sixteen bytes at `p`, with the processor's 16-byte registers.
ByteBits BitsOf16(const unsigned char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const auto bit7 = static_cast<std::uint32_t>(_mm_movemask_epi8(bytes));
  if (bit7 == 0)
    return {0, 0, 0, 0, 0};  // ASCII
  // Shifting the 16-bit lanes left moves bit 6, 5 or 4 of each byte into its bit 7.
  const auto moved = [bytes](int shift) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_slli_epi16(bytes, shift)));
  };
  const auto equal = [](__m128i a, int value) {
    return _mm_cmpeq_epi8(a, _mm_set1_epi8(static_cast<char>(value)));
  };
  const __m128i rare =
      _mm_or_si128(equal(_mm_and_si128(bytes, _mm_set1_epi8(static_cast<char>(0xFE))), 0xC0),
                   _mm_or_si128(equal(bytes, 0xE0), equal(bytes, 0xED)));
  return {bit7, moved(1), moved(2), moved(3), static_cast<std::uint32_t>(_mm_movemask_epi8(rare))};
}
#endif

// The check of UTF-8 a block at a time. A continuation byte (10xxxxxx) must stand exactly where
// a lead announced one: one after each lead (11xxxxxx) and a second after each three-byte lead
// (111xxxxx), also across the end of a block. Leads whose first continuation has a narrower
// range (E0, ED), four-byte leads (F0 and above) and the leads that never occur (C0, C1) are
// rare: they are left to the check by sequence.
class BlockCheck {
 public:
  // Checks the next block of `width` bytes (8 or 16), of which the first `bytes` are text and
  // the rest zeros. False when the block shows the text malformed, or rare.
  bool Next(const ByteBits& bits, int width, std::size_t bytes) {
    if (bits.bit7 == 0) {  // ASCII
      count_ += bytes;
      return announced_ == 0;
    }
    const std::uint32_t lead = bits.bit7 & bits.bit6;
    const std::uint32_t lead3 = lead & bits.bit5;
    rare_ = (bits.rare | (lead3 & bits.bit4)) != 0;
    const std::uint32_t continuation = bits.bit7 & ~bits.bit6;
    const std::uint32_t inBlock = (1u << width) - 1;
    if (rare_ || continuation != ((announced_ | lead << 1 | lead3 << 2) & inBlock))
      return false;
    announced_ = (lead >> (width - 1)) | (lead3 >> (width - 2));
    count_ += bytes - CountBits(continuation);
    return true;
  }

  bool Rare() const { return rare_; }
  // Whether the text ended where no continuation was due.
  bool Complete() const { return announced_ == 0; }
  std::size_t CodePoints() const { return count_; }

 private:
  std::size_t count_ = 0;
  std::uint32_t announced_ = 0;  // continuations due in the next block, bit 0 its first byte
  bool rare_ = false;
};

// The number of code points in the `n` bytes at `p` when they are valid UTF-8, else
// kMalformed: block by block (sixteen bytes where the processor has 16-byte registers, then
// eight), or sequence by sequence when the text holds rare bytes.
std::size_t CountIfValid(const unsigned char* p, std::size_t n) {
  BlockCheck check;
  bool valid = true;
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; valid && i + 16 <= n; i += 16)
    valid = check.Next(BitsOf16(p + i), 16, 16);
#endif
  for (; valid && i + 8 <= n; i += 8)
    valid = check.Next(BitsOf8(p + i), 8, 8);
  if (valid && i < n) {
    unsigned char last[8] = {};  // zeros are ASCII and continue nothing
    std::memcpy(last, p + i, n - i);
    valid = check.Next(BitsOf8(last), 8, n - i);
  }
  if (check.Rare())
    return CountIfValidBySequence(p, n);
  return valid && check.Complete() ? check.CodePoints() : kMalformed;
}

// "UTF-8" or "UTF8" in any letter case.
bool IsUTF8Name(const char* encoding) {
  if (encoding == nullptr)
    return false;
  auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
  const char* p = encoding;
  for (const char expected : {'U', 'T', 'F'}) {
    if (upper(*p++) != expected)
      return false;
  }
  if (*p == '-')
    ++p;
  return p[0] == '8' && p[1] == '\0';
}

}  // namespace

KOLVString::KOLVString(const char* text, const char* encoding) : KOLVString() {
  if (!IsUTF8Name(encoding)) {
    throw std::invalid_argument("KOLVString: unknown encoding");
  }
  if (text == nullptr)
    return;
  const std::size_t n = std::strlen(text);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const std::size_t codePoints = CountIfValid(bytes, n);
  if (codePoints != kMalformed) {  // the common case: the bytes are the text
    Assign(text, n, codePoints);
    return;
  }
  std::string repaired;
  repaired.reserve(n);
  std::size_t count = 0;
  for (const unsigned char* p = bytes; *p; ++count)
    AppendUTF8(repaired, DecodeOne(p));
  Assign(repaired.data(), repaired.size(), count, true);
}

KOLVString::KOLVString(const wchar_t* text) : KOLVString() {
  if (text == nullptr)
    return;
  std::string utf8;
  std::size_t count = 0;
  bool repaired = false;
  for (const wchar_t* p = text; *p; ++p, ++count) {
    char32_t cp = static_cast<char32_t>(*p);
    if constexpr (sizeof(wchar_t) == 2) {
      cp &= 0xFFFF;
      if (cp >= 0xD800 && cp <= 0xDBFF) {
        const char32_t next = static_cast<char32_t>(p[1]) & 0xFFFF;
        if (next >= 0xDC00 && next <= 0xDFFF) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (next - 0xDC00);
          ++p;
        } else {
          cp = kReplacement;
        }
      } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
        cp = kReplacement;
      }
    } else if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      cp = kReplacement;
    }
    repaired = repaired || (cp == kReplacement && static_cast<char32_t>(*p) != kReplacement);
    AppendUTF8(utf8, cp);
  }
  Assign(utf8.data(), utf8.size(), count, repaired);
}

KOLVString::KOLVString(int number) : KOLVString() {
  const std::string digits = std::to_string(number);
  Assign(digits.data(), digits.size(), digits.size());
}

void KOLVString::Assign(const char* utf8, std::size_t size, std::size_t codePoints, bool repaired) {
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw std::length_error("KOLVString: text longer than INT_MAX bytes");
  }
  if (size <= kInlineBytes) {
    std::memcpy(storage_.local, utf8, size);
    std::memset(storage_.local + size, 0, PaddedSize(size) - size);
  } else {
    storage_.heap = NewBlock(utf8, size);
  }
  size_ = static_cast<std::uint32_t>(size);  // only now: the block, if any, is there
  codePoints_ = static_cast<std::uint32_t>(codePoints) | (repaired ? kRepaired : 0);
}

KOLVString::SharedText* KOLVString::NewBlock(const char* bytes, std::size_t size) {
  static_assert(alignof(SharedText) <= alignof(std::max_align_t), "operator new aligns it");
  void* memory = ::operator new(sizeof(SharedText) + PaddedSize(size));
  auto* block = new (memory) SharedText{{1}};
  std::memcpy(block->Text(), bytes, size);
  std::memset(block->Text() + size, 0, PaddedSize(size) - size);
  return block;
}

void KOLVString::DeleteBlock(SharedText* block) noexcept {
  block->~SharedText();
  ::operator delete(block);
}

unsigned int KOLVString::hashCode() const {
  std::uint32_t hash = 2166136261u;
  const char* const data = Data();
  for (std::size_t i = 0; i < size_; ++i) {
    hash ^= static_cast<unsigned char>(data[i]);
    hash *= 16777619u;
  }
  return hash;
}

KOLVResult KOLVString::convertToUTF8(char* buffer, int size) const {
  if (buffer == nullptr || size < 1) {
    return KOLVResult::Failure("no room for the terminator");
  }
  if (size_ >= static_cast<std::size_t>(size)) {
    buffer[0] = '\0';
    return KOLVResult::Failure("text does not fit the buffer");
  }
  std::memcpy(buffer, Data(), size_ + 1);
  return KOLVResult();
}

std::wstring KOLVString::ToWide() const {
  std::wstring out;
  const auto* p = reinterpret_cast<const unsigned char*>(Data());
  while (*p) {
    const char32_t cp = DecodeOne(p);  // the text is valid, so every sequence decodes
    if (sizeof(wchar_t) == 2 && cp >= 0x10000) {
      out += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(cp);
    }
  }
  return out;
}
