/*
 * Accumulates what one translation reports and hands it out again. The listener's record functions
 * call the increment, add, set and store methods as events arrive, and the getters read the same
 * members. Untyped objects go to int counters through AddClamped, typed ones to ordered maps that
 * AppendTally copies out; neither path updates the other, so a total of created objects needs
 * both. Options and extensions are read by position through ElementOr, while failures sit in a
 * hash map keyed by reason. GetErrorAt is the one getter that can change the store.
 */
#include "KOLVObjectInfoData.h"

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

}  // namespace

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
