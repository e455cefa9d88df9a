// Values filed by pointer, for the report's many look-ups of elements and rules: the entries
// are kept in the order they were added, each at a place that never changes. The report adds
// elements in the document's order and the grammar looks them up in nearly that order, so a
// look-up first tries the few places around the one last found; only one that misses there
// goes through open addressing with linear probing, in a table of 32-bit places at most half
// full, which is built at the first such miss and kept up from then on. A large file's
// elements thus cost no probe of a scattered table while the look-ups follow the document, and
// no allocation of their own. One thread at a time; the pointers are only compared, never
// followed.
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
    const auto place = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back({key, std::move(value)});
    if (!slots_.empty()) {
      Index(place);
    }
    last_ = place;
    return place;
  }

  // The place of `key`, or kNone when it was never added.
  std::uint32_t Find(const Key* key) const {
    const std::uint32_t near = Near(key);
    if (near != kNone) {
      return last_ = near;
    }
    if (slots_.empty()) {
      Build();
    }
    for (std::size_t i = First(key);; i = (i + 1) & (slots_.size() - 1)) {
      const std::uint32_t place = slots_[i];
      if (place == kNone) {
        return kNone;
      }
      if (entries_[place].key == key) {
        return last_ = place;
      }
    }
  }

  // Makes the next look-up try the places around `place` first.
  void LookNear(std::uint32_t place) const { last_ = place; }

  const Key* KeyAt(std::uint32_t place) const { return entries_[place].key; }
  Value& At(std::uint32_t place) { return entries_[place].value; }
  const Value& At(std::uint32_t place) const { return entries_[place].value; }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(entries_.size()); }

 private:
  struct Entry {
    const Key* key;
    Value value;
  };

  // How far around the last place found a look-up tries before it probes, nearest first: the
  // grammar goes from a Merge through its Operation, Selection and selectors, and back to the
  // Merge.
  static constexpr std::uint32_t kNear = 8;

  std::uint32_t Near(const Key* key) const {
    const std::uint32_t size = Size();
    for (std::uint32_t distance = 0; distance <= kNear; ++distance) {
      if (last_ + distance < size && entries_[last_ + distance].key == key) {
        return last_ + distance;
      }
      if (distance > 0 && distance <= last_ && last_ - distance < size &&
          entries_[last_ - distance].key == key) {
        return last_ - distance;
      }
    }
    return kNone;
  }

  // Fibonacci hashing of the address: the low bits carry nothing (objects are aligned), and
  // objects made one after another must not fall into one run of slots.
  std::size_t First(const Key* key) const {
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key) >> 4);
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ULL) >> shift_);
  }

  // Files the entry at `place` in the slots, which are then at most half used.
  void Index(std::uint32_t place) const {
    if (2 * (std::size_t{place} + 1) > slots_.size()) {
      Build();
      return;
    }
    std::size_t i = First(entries_[place].key);
    while (slots_[i] != kNone) {
      i = (i + 1) & (slots_.size() - 1);
    }
    slots_[i] = place;
  }

  // Makes the slots anew, room for twice the entries, and files every entry.
  void Build() const {
    std::size_t size = 1024;
    shift_ = 64 - 10;
    while (size < 2 * (entries_.size() + 1)) {
      size *= 2;
      --shift_;
    }
    slots_.assign(size, kNone);
    for (std::uint32_t place = 0; place < entries_.size(); ++place) {
      Index(place);
    }
  }

  std::vector<Entry> entries_;  // in the order added
  // Built at the first look-up that misses near last_: a power of two in size, at most half
  // used; kNone marks a free slot.
  mutable std::vector<std::uint32_t> slots_;
  mutable unsigned shift_ = 64;     // 64 less the bits of a slot number
  mutable std::uint32_t last_ = 0;  // the place last added or found
};

#endif
