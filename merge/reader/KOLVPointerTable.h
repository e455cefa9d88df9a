// Values filed by pointer, for the report's many look-ups of elements and rules: the entries
// are kept in the order they were added, each at a place that never changes, and found through
// open addressing with linear probing in a table of 32-bit places at most half full. The
// hundreds of thousands of elements of a large file thus cost one probe each and no allocation
// of their own, the probes stay within a table of 4 bytes a slot, which fits in the core's
// cache, and entries added in document order are read in that order. One thread at a time;
// the pointers are only compared, never followed.
#ifndef KOLV_POINTER_TABLE_H
#define KOLV_POINTER_TABLE_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <typename Key, typename Value>
class KOLVPointerTable {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  // Adds `value` under `key`, which is not in the table yet; returns its place.
  std::uint32_t Add(const Key* key, Value value) {
    if (2 * (entries_.size() + 1) > slots_.size()) {
      Grow();
    }
    const auto place = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back({key, std::move(value)});
    slots_[FreeSlot(key)] = place;
    return place;
  }

  // The place of `key`, or kNone when it was never added.
  std::uint32_t Find(const Key* key) const {
    if (slots_.empty()) {
      return kNone;
    }
    for (std::size_t i = First(key);; i = (i + 1) & (slots_.size() - 1)) {
      const std::uint32_t place = slots_[i];
      if (place == kNone || entries_[place].key == key) {
        return place;
      }
    }
  }

  const Key* KeyAt(std::uint32_t place) const { return entries_[place].key; }
  Value& At(std::uint32_t place) { return entries_[place].value; }
  const Value& At(std::uint32_t place) const { return entries_[place].value; }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(entries_.size()); }

 private:
  struct Entry {
    const Key* key;
    Value value;
  };

  // Fibonacci hashing of the address: the low bits carry nothing (objects are aligned), and
  // objects made one after another must not fall into one run of slots.
  std::size_t First(const Key* key) const {
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key) >> 4);
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ULL) >> shift_);
  }

  std::size_t FreeSlot(const Key* key) const {
    std::size_t i = First(key);
    while (slots_[i] != kNone) {
      i = (i + 1) & (slots_.size() - 1);
    }
    return i;
  }

  void Grow() {
    slots_.assign(slots_.empty() ? 1024 : 2 * slots_.size(), kNone);
    shift_ = 64;
    for (std::size_t size = slots_.size(); size > 1; size /= 2) {
      --shift_;
    }
    for (std::uint32_t place = 0; place < entries_.size(); ++place) {
      slots_[FreeSlot(entries_[place].key)] = place;
    }
  }

  std::vector<Entry> entries_;        // in the order added
  std::vector<std::uint32_t> slots_;  // a power of two in size, at most half used; kNone: free
  unsigned shift_ = 64;               // 64 less the bits of a slot number
};

#endif
