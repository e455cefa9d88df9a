// The host's string: an immutable-by-default Unicode text held as valid UTF-8. Every
// constructor yields the same representation for the same characters, so equality, order and
// hash agree whichever way a string was made. A value type: copies are independent (copies of
// a long text share one block, which nothing writes once it is made, and which goes with its
// last holder; the count of holders is atomic, so such copies may live on different threads).
// One object may be read from several threads, but not written while being read.
#ifndef KOLV_STRING_H
#define KOLV_STRING_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "KOLVHostExport.h"
#include "KOLVResult.h"

class KOLVHOST_EXPORT KOLVString {
 public:
  // A text of up to this many bytes of UTF-8 is held inside the object: making, copying and
  // destroying it never touches the heap. A longer text is made in one heap block, which
  // copies share: copying it never allocates.
  static constexpr std::size_t kInlineBytes = 47;

  // The empty string; never allocates.
  KOLVString() noexcept { ClearFirstWord(storage_.local); }

  // Text in the named encoding. Only UTF-8 is known, named "UTF-8" or "UTF8" in any letter
  // case; any other name throws std::invalid_argument. Valid UTF-8 is checked where it lies
  // and copied once. Malformed UTF-8 becomes U+FFFD, one per maximal subpart as Unicode
  // recommends: a truncated sequence or a stray byte gives one, an overlong form, a surrogate
  // or a code point above U+10FFFF one per byte, since no prefix of those could have been
  // valid. Nothing is read past the terminating zero. A null `text` is the empty string.
  // A text of more than INT_MAX bytes throws std::length_error, so that length() holds it.
  KOLVString(const char* text, const char* encoding);

  // Wide text: UTF-32 where wchar_t has 32 bits, UTF-16 where it has 16 (Windows).
  // Unpaired surrogates and values above U+10FFFF become U+FFFD. A null `text` is empty.
  KOLVString(const wchar_t* text);  // NOLINT(google-explicit-constructor): host interface

  // The decimal text of `number`, e.g. "0" or "-17".
  explicit KOLVString(int number);

  // Inline, like the destructor: strings are made, copied and dropped on the hot path of
  // every event.
  KOLVString(const KOLVString& other) noexcept
      : size_(other.size_), codePoints_(other.codePoints_), storage_(other.storage_) {
    if (!IsInline()) {
      storage_.heap->holders.fetch_add(1, std::memory_order_relaxed);
    }
  }
  // A moved-from string is the empty string.
  KOLVString(KOLVString&& other) noexcept { TakeFrom(other); }
  KOLVString& operator=(const KOLVString& other) noexcept {
    if (this != &other) {
      *this = KOLVString(other);
    }
    return *this;
  }
  KOLVString& operator=(KOLVString&& other) noexcept {
    if (this != &other) {
      Release();
      TakeFrom(other);
    }
    return *this;
  }
  virtual ~KOLVString() { Release(); }

  // True exactly when both hold the same characters.
  bool operator==(const KOLVString& other) const {
    return size_ == other.size_ && std::memcmp(Data(), other.Data(), size_) == 0;
  }
  bool operator!=(const KOLVString& other) const { return !(*this == other); }

  // Strict weak (in fact total) order: by Unicode code point, character by character, a
  // shorter text before a longer one it begins. UTF-8 keeps that order in its bytes read as
  // unsigned values, so the texts are compared as memcmp compares them, over their zeros too:
  // the zeros after a text stand for "ended" (no text holds a zero byte) and sort first. The
  // first eight bytes, where map keys usually differ, are compared inline as one number.
  bool operator<(const KOLVString& other) const {
    const char* a = Data();
    const char* b = other.Data();
    const std::uint64_t x = BigEndianWord(a);
    const std::uint64_t y = BigEndianWord(b);
    if (x != y)
      return x < y;
    const std::size_t compared = PaddedSize(size_ < other.size_ ? size_ : other.size_);
    return compared > 8 && std::memcmp(a + 8, b + 8, compared - 8) < 0;
  }

  // 32-bit FNV-1a over the UTF-8 bytes; equal strings give equal codes.
  unsigned int hashCode() const;

  // The number of Unicode characters (code points): 0 exactly for the empty string.
  int length() const { return static_cast<int>(codePoints_ & ~kRepaired); }
  // True when the text it was made from was not valid (malformed UTF-8, unpaired surrogates or
  // values above U+10FFFF in wide text) and U+FFFD stands for what was not: a name made so may
  // stand for another one. Copies keep it; it takes no part in comparisons.
  bool IsRepaired() const { return (codePoints_ & kRepaired) != 0; }

  // Writes the text as zero-terminated UTF-8 into `buffer`, never more than `size` bytes.
  // When the text and its terminator do not fit, writes an empty string (when `size` > 0)
  // and returns a failure; a character is never cut in half. A null buffer or a size below 1
  // writes nothing and fails.
  KOLVResult convertToUTF8(char* buffer, int size) const;

  // Host-side conveniences beyond the interface the library uses.
  std::string ToUTF8() const { return std::string(Data(), size_); }
  std::wstring ToWide() const;
  bool IsEmpty() const { return size_ == 0; }

 private:
  // Holds `size` bytes of valid UTF-8 with `codePoints` characters.
  void Assign(const char* utf8, std::size_t size, std::size_t codePoints, bool repaired = false);
  // A long text's heap block: the number of strings that hold it, then the text and its zeros.
  struct SharedText {
    std::atomic<std::size_t> holders;
    char* Text() { return reinterpret_cast<char*>(this + 1); }
  };
  // A block holding `size` bytes of `bytes` and its zeros, with one holder.
  static SharedText* NewBlock(const char* bytes, std::size_t size);
  // Destroys a block that has no holder left.
  static void DeleteBlock(SharedText* block) noexcept;

  // Eight bytes at `p`, the first the most significant (compilers make it one load).
  static std::uint64_t BigEndianWord(const char* p) {
    const auto byte = [p](int i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
    return byte(0) << 56 | byte(1) << 48 | byte(2) << 40 | byte(3) << 32 | byte(4) << 24 |
           byte(5) << 16 | byte(6) << 8 | byte(7);
  }
  // The bytes a text of `size` bytes takes with its zeros: the next multiple of eight above.
  static std::size_t PaddedSize(std::size_t size) { return (size / 8 + 1) * 8; }
  static void ClearFirstWord(char* text) { std::memset(text, 0, 8); }

  bool IsInline() const { return size_ <= kInlineBytes; }
  const char* Data() const { return IsInline() ? storage_.local : storage_.heap->Text(); }
  // Lets go of the text; the last holder of a block destroys it. A sole holder needs no
  // atomic decrement: while it is being destroyed, nothing may copy it.
  void Release() noexcept {
    if (!IsInline() && (storage_.heap->holders.load(std::memory_order_acquire) == 1 ||
                        storage_.heap->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)) {
      DeleteBlock(storage_.heap);
    }
  }
  // Takes over `other`'s text and leaves `other` empty; this string holds nothing on entry.
  void TakeFrom(KOLVString& other) noexcept {
    size_ = other.size_;
    codePoints_ = other.codePoints_;
    storage_ = other.storage_;
    other.size_ = 0;
    other.codePoints_ = 0;
    ClearFirstWord(other.storage_.local);
  }

  std::uint32_t size_ = 0;  // bytes of UTF-8, at most INT_MAX
  // The characters in those bytes, at most INT_MAX, and above them kRepaired.
  static constexpr std::uint32_t kRepaired = std::uint32_t{1} << 31;
  std::uint32_t codePoints_ = 0;
  // The text, then zeros up to the next multiple of eight bytes (at least one zero), so that
  // the order may read whole words.
  union Storage {
    char local[kInlineBytes + 1];  // while size_ <= kInlineBytes
    SharedText* heap;              // else: held, with the other copies of this text
  } storage_;
  static_assert((kInlineBytes + 1) % 8 == 0, "the inline text ends on a whole word");
};

// Hash of every unordered map keyed by KOLVString: the standard hash of the 32-bit code.
struct KOLVHOST_EXPORT KOLVStringHasher {
  std::size_t operator()(const KOLVString& text) const {
    return std::hash<unsigned int>()(text.hashCode());
  }
};

// Key equality of every unordered map keyed by KOLVString.
struct KOLVHOST_EXPORT KOLVStringEquals {
  bool operator()(const KOLVString& a, const KOLVString& b) const { return a == b; }
};

#endif
