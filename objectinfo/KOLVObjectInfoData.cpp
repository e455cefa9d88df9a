#include "KOLVObjectInfoData.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Adds `amount` to `counter`, holding it at the limit of int instead of overflowing (a signed
// overflow would be undefined, and a wrapped count would be further from the truth).
void AddClamped(int& counter, int amount) {
  // The sum is formed in the wider type, where it cannot overflow: 2147483647 + 1 gives
  // 2147483648, which the first test below brings back to 2147483647.
  const long long sum = static_cast<long long>(counter) + amount;
  if (sum > std::numeric_limits<int>::max()) {
    counter = std::numeric_limits<int>::max();
  } else if (sum < std::numeric_limits<int>::min()) {
    // Reachable because a discard count may be negative.
    counter = std::numeric_limits<int>::min();
  } else {
    counter = static_cast<int>(sum);
  }
}

// Appends the tally's entries, smallest type first; returns how many were appended.
template <class Tally>
unsigned long long AppendTally(const Tally& tally, std::vector<KOLVString>& types,
                               std::vector<unsigned long long>& counts) {
  unsigned long long appended = 0;
  // The map iterates in ascending key order. A type and its count share an index in the two
  // vectors only if both had the same size on entry.
  for (const auto& [type, count] : tally) {
    types.push_back(type);
    counts.push_back(count);
    ++appended;
  }
  return appended;
}

// Element `index` of `list`, or `fallback` when the index is out of range.
template <class List>
const typename List::value_type& ElementOr(const List& list, int index,
                                           const typename List::value_type& fallback) {
  // The sign is tested before the cast, which would turn -1 into a huge unsigned index. An empty
  // list yields the fallback for every index. The fallback is returned by reference, so it must
  // outlive the caller's use of the result.
  if (index < 0 || static_cast<typename List::size_type>(index) >= list.size())
    return fallback;
  return list[static_cast<typename List::size_type>(index)];
}

// Eight bytes at `p` as one number (compilers make it one load).
std::uint64_t Load64(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

std::uint64_t Load32(const char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Two odd numbers with their bits spread evenly: multiplied by one, a word's every bit reaches
// the upper bits of the product, which is why the index takes a slot from the upper bits.
constexpr std::uint64_t kSpread = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t kSpreadOther = 0xC2B2AE3D27D4EB4FULL;

// Spreads every bit of `word` over the upper bits, and back down over the lower ones.
std::uint64_t Mix(std::uint64_t word) {
  word *= kSpread;
  return word ^ (word >> 29);
}

// How far from where its hash points a text may be filed. Long runs of used slots form only
// where many texts share the upper bits of their hashes, as crafted texts may: such a text is
// left to the tally, so that no lookup of the index walks further than this.
constexpr std::size_t kMostProbes = 32;

}  // namespace

KOLVObjectInfoData::TypeIndex& KOLVObjectInfoData::TypeIndex::operator=(
    const TypeIndex& other) noexcept {
  if (this != &other) {
    slots_.clear();
    bytes_.clear();
    used_ = 0;
    mask_ = 0;
    shift_ = 64;
  }
  return *this;
}

// A text of 8 bytes or more as its first and last word (overlapping below 16 bytes), a
// shorter one as two overlapping halves, or its first, middle and last byte. Bytes between
// the first and last word are hashed in two lanes, so that a long text is not one long
// chain of multiplications; the last word of each lane may overlap what was read before.
// Inline, as Find is: both are the whole of a known type's way, and a member of an exported
// class that is not inline is called through the library's symbol table.
inline KOLVObjectInfoData::TypeIndex::Key KOLVObjectInfoData::TypeIndex::KeyOf(const char* text) {
  const std::size_t size = std::strlen(text);
  Key key{size, 0, 0, 0};
  if (size >= 8) {
    key.head = Load64(text);
    key.tail = Load64(text + size - 8);
  } else if (size >= 4) {
    key.head = Load32(text) << 32 | Load32(text + size - 4);
  } else if (size > 0) {
    const auto byte = [text](std::size_t i) {
      return std::uint64_t{static_cast<unsigned char>(text[i])};
    };
    key.head = byte(0) << 16 | byte(size / 2) << 8 | byte(size - 1);
  }
  std::uint64_t hash = (key.head ^ size) * kSpread + key.tail * kSpreadOther;
  if (size > 16) {
    std::uint64_t second = Mix(hash ^ kSpreadOther);
    const std::size_t end = size - 8;
    std::size_t i = 8;
    for (; i + 16 <= end; i += 16) {
      hash = Mix(hash ^ Load64(text + i));
      second = Mix(second ^ Load64(text + i + 8));
    }
    if (i < end)
      hash = Mix(hash ^ Load64(text + i));
    if (i + 8 < end)
      second = Mix(second ^ Load64(text + end - 8));
    hash = (hash ^ (second >> 32 | second << 32)) * kSpread;
  }
  key.hash = hash;
  return key;
}

inline unsigned long long* KOLVObjectInfoData::TypeIndex::Find(const char* text,
                                                               const Key& key) const {
  if (slots_.empty())
    return nullptr;
  for (std::size_t probe = 0, i = key.hash >> shift_; probe < kMostProbes;
       ++probe, i = (i + 1) & mask_) {
    const Slot& slot = slots_[i];
    if (slot.count == nullptr)
      return nullptr;
    if (slot.key.hash == key.hash && slot.key.size == key.size && slot.key.head == key.head &&
        slot.key.tail == key.tail &&
        (key.size <= 16 || std::memcmp(bytes_.data() + slot.offset, text + 8, key.size - 16) == 0))
      return slot.count;
  }
  return nullptr;
}

void KOLVObjectInfoData::TypeIndex::Reserve(std::size_t size) {
  if ((used_ + 1) * 2 > slots_.size())
    Rehash(std::max<std::size_t>(16, slots_.size() * 2));
  if (size > 16 && bytes_.capacity() - bytes_.size() < size - 16)
    bytes_.reserve(std::max({std::size_t{256}, bytes_.capacity() * 2, bytes_.size() + size}));
}

void KOLVObjectInfoData::TypeIndex::Rehash(std::size_t slots) {
  std::vector<Slot> rehashed(slots, Slot{Key{0, 0, 0, 0}, 0, nullptr});
  unsigned shift = 64;
  for (std::size_t n = slots; n > 1; n /= 2)
    --shift;
  const std::size_t mask = slots - 1;
  for (const Slot& slot : slots_) {
    if (slot.count == nullptr)
      continue;
    std::size_t i = slot.key.hash >> shift;
    while (rehashed[i].count != nullptr)
      i = (i + 1) & mask;
    rehashed[i] = slot;
  }
  slots_.swap(rehashed);
  mask_ = mask;
  shift_ = shift;
}

void KOLVObjectInfoData::TypeIndex::Add(const char* text, const Key& key,
                                        unsigned long long* count) noexcept {
  for (std::size_t probe = 0, i = key.hash >> shift_; probe < kMostProbes;
       ++probe, i = (i + 1) & mask_) {
    Slot& slot = slots_[i];
    if (slot.count != nullptr)
      continue;
    slot = Slot{key, bytes_.size(), count};
    if (key.size > 16)  // within the capacity Reserve made
      bytes_.insert(bytes_.end(), text + 8, text + key.size - 8);
    ++used_;
    return;
  }
}

void KOLVObjectInfoData::IncrementByText(TypeTally& tally, TypeIndex& index, const char* text) {
  const TypeIndex::Key key = TypeIndex::KeyOf(text);
  if (unsigned long long* count = index.Find(text, key)) {
    ++*count;
    return;
  }
  // Room first: what fails to allocate then leaves the tally as it was.
  index.Reserve(key.size);
  unsigned long long& count = tally[KOLVString(text, "UTF-8")];
  ++count;
  index.Add(text, key, &count);
}

// Memberwise copying and destruction are enough, since no member is a raw pointer. A new member
// that is one would need its own handling here.
KOLVObjectInfoData::KOLVObjectInfoData() = default;
KOLVObjectInfoData::KOLVObjectInfoData(const KOLVObjectInfoData& other) = default;
KOLVObjectInfoData& KOLVObjectInfoData::operator=(const KOLVObjectInfoData& other) = default;
KOLVObjectInfoData::~KOLVObjectInfoData() = default;

void KOLVObjectInfoData::IncrementSourceRealObjectCount() {
  AddClamped(sourceRealObjectCount, 1);
}
void KOLVObjectInfoData::IncrementSourceCreatedObjectCount() {
  AddClamped(sourceCreatedObjectCount, 1);
}
void KOLVObjectInfoData::IncrementSourceDiscardedObjectCount(int count) {
  // The amount keeps its sign, so a negative one lowers the counter.
  AddClamped(sourceDiscardedObjectCount, count);
}
void KOLVObjectInfoData::IncrementTargetProductCount() {
  AddClamped(targetProductCount, 1);
}
void KOLVObjectInfoData::IncrementTargetProductInstanceCount() {
  AddClamped(targetProductInstanceCount, 1);
}
void KOLVObjectInfoData::IncrementTargetGeometryObjectCount() {
  AddClamped(targetGeometryObjectCount, 1);
}

void KOLVObjectInfoData::GetSourceRealObjectCount(int& count) const {
  count = sourceRealObjectCount;
}
void KOLVObjectInfoData::GetSourceCreatedObjectCount(int& count) const {
  count = sourceCreatedObjectCount;
}
void KOLVObjectInfoData::GetSourceDiscardedObjectCount(int& count) const {
  count = sourceDiscardedObjectCount;
}
void KOLVObjectInfoData::GetTargetProductCount(int& count) const {
  count = targetProductCount;
}
void KOLVObjectInfoData::GetTargetProductInstanceCount(int& count) const {
  count = targetProductInstanceCount;
}
void KOLVObjectInfoData::GetTargetGeometryObjectCount(int& count) const {
  count = targetGeometryObjectCount;
}

// operator[] enters a new type with the count 0 first.
void KOLVObjectInfoData::IncrementReadMap(const KOLVString& type) {
  ++readMap[type];
}
void KOLVObjectInfoData::IncrementCreateMap(const KOLVString& type) {
  ++createMap[type];
}
void KOLVObjectInfoData::IncrementDiscardMap(const KOLVString& type) {
  ++discardMap[type];
}

unsigned long long KOLVObjectInfoData::GetSourceRealObjectGroupCount() const {
  // The number of keys, not of objects: three reads of one type and one of another give 2.
  return readMap.size();
}
unsigned long long KOLVObjectInfoData::GetSourceCreatedObjectGroupCount() const {
  return createMap.size();
}
unsigned long long KOLVObjectInfoData::GetSourceDiscardedObjectGroupCount() const {
  return discardMap.size();
}

unsigned long long KOLVObjectInfoData::GetSourceRealObjectGroupCounts(
    std::vector<KOLVString>& types, std::vector<unsigned long long>& counts) const {
  return AppendTally(readMap, types, counts);
}
unsigned long long KOLVObjectInfoData::GetSourceCreatedObjectGroupCounts(
    std::vector<KOLVString>& types, std::vector<unsigned long long>& counts) const {
  return AppendTally(createMap, types, counts);
}
unsigned long long KOLVObjectInfoData::GetSourceDiscardedObjectGroupCounts(
    std::vector<KOLVString>& types, std::vector<unsigned long long>& counts) const {
  return AppendTally(discardMap, types, counts);
}

void KOLVObjectInfoData::AddOptionToArray(const KOLVString& option, const KOLVString& value) {
  options.emplace_back(option, value);
}

int KOLVObjectInfoData::GetNumberOfOptions() {
  return static_cast<int>(options.size());
}

const std::pair<KOLVString, KOLVString>& KOLVObjectInfoData::GetOptionAt(int index) {
  // Static because GetOptionAt returns a reference, and a local pair would be gone by the time the
  // caller read it.
  static const std::pair<KOLVString, KOLVString> kNoOption;
  return ElementOr(options, index, kNoOption);
}

void KOLVObjectInfoData::SetKOReasonAndPID(KOLVString& koReason, KOLVString& pid) {
  pidAndKOReasonMap.try_emplace(koReason, pid);  // never overwrites: the first PID stays
}

void KOLVObjectInfoData::GetNumberOfErrors(int& count) {
  // Counts distinct reasons rather than failed objects: two PIDs reported for one reason give 1.
  count = static_cast<int>(pidAndKOReasonMap.size());
}

void KOLVObjectInfoData::GetErrorAt(int number, KOLVString& value) {
  // The number is made into a key and is no position, as the map has no order to index. Because
  // operator[] may insert, this method cannot be const, and a call for an absent key raises the
  // next GetNumberOfErrors by one.
  value = pidAndKOReasonMap[KOLVString(number)];
}

void KOLVObjectInfoData::GetPIDAndKOReasonMap(FailureMap& map) {
  // Failures recorded later do not reach the caller's map.
  map = pidAndKOReasonMap;
}

void KOLVObjectInfoData::SetSourceFileExtension(KOLVString& extension) {
  srcFileExtensions.push_back(extension);
}

void KOLVObjectInfoData::GetNumberOfSrcFileExtensions(int& count) {
  count = static_cast<int>(srcFileExtensions.size());
}

void KOLVObjectInfoData::GetSrcFileExtensionAt(int index, KOLVString& extension) {
  static const KOLVString kNoExtension;
  // Assigned to the caller's string rather than returned by reference, so a later append that
  // moves the list's storage leaves no dangling reference.
  extension = ElementOr(srcFileExtensions, index, kNoExtension);
}

void KOLVObjectInfoData::SetSourceFilePath(KOLVFilePath& path) {
  sourceFilePath = path;
}
KOLVFilePath KOLVObjectInfoData::GetSourceFilePath() {
  return sourceFilePath;
}
void KOLVObjectInfoData::SetTranslationType(KOLVString& type) {
  translationType = type;
}
KOLVString KOLVObjectInfoData::GetTranslationType() {
  return translationType;
}

void KOLVObjectInfoData::StoreTranslationStartTime(TimePoint start) {
  translationStartTime = start;
}
KOLVObjectInfoData::TimePoint KOLVObjectInfoData::GetTranslationStartTime() {
  return translationStartTime;
}
void KOLVObjectInfoData::StoreTotalTranslationTime(Seconds total) {
  // Stored as given, never derived from the start time here. RecordEnd in the listener does the
  // subtraction, so changing the start afterwards leaves this total as it was.
  totalTranslationTime = total;
}
KOLVObjectInfoData::Seconds KOLVObjectInfoData::GetTotalTranslationTime() {
  return totalTranslationTime;
}
