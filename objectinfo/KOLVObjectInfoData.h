// The statistics of one translation: plain counters, per-type tallies of source objects,
// failures, options, source file data and times. Filled by KOLVObjectInfoListener, read by the
// host once the translation is over. A value type owning all it holds; copies are independent
// snapshots. Not synchronised: calls on one store come from one thread at a time.
#ifndef KOLV_OBJECT_INFO_DATA_H
#define KOLV_OBJECT_INFO_DATA_H

#include <chrono>
#include <map>
#include <ratio>
#include <unordered_map>
#include <utility>
#include <vector>

#include "KOLVFilePath.h"
#include "KOLVString.h"
#include "KOLVXMpLantUtilsExport.h"

class KOLVXMPLANTUTILS_EXPORT KOLVObjectInfoData {
 public:
  // A steady-clock reading in signed 64-bit nanoseconds.
  using TimePoint =
      std::chrono::time_point<std::chrono::steady_clock,
                              std::chrono::duration<long long, std::ratio<1, 1000000000>>>;
  // A duration in seconds.
  using Seconds = std::chrono::duration<double, std::ratio<1, 1>>;
  // Failures: KO reason to PID.
  using FailureMap = std::unordered_map<KOLVString, KOLVString, KOLVStringHasher, KOLVStringEquals>;

  // Zero counters, empty tallies and lists, a default path, an empty translation type, a start
  // time of 0 ticks (the clock's epoch) and a total time of 0.0 seconds.
  KOLVObjectInfoData();
  KOLVObjectInfoData(const KOLVObjectInfoData& other);
  // Replaces every content of this store with a copy of `other`'s; self-assignment changes
  // nothing.
  KOLVObjectInfoData& operator=(const KOLVObjectInfoData& other);
  ~KOLVObjectInfoData();

  // Counters of untyped source objects and of target objects. A counter that would pass the
  // range of int stays at its limit instead.
  void IncrementSourceRealObjectCount();
  void IncrementSourceCreatedObjectCount();
  // Adds `count` as it is, zero and negative values included.
  void IncrementSourceDiscardedObjectCount(int count);
  void IncrementTargetProductCount();
  void IncrementTargetProductInstanceCount();
  void IncrementTargetGeometryObjectCount();
  void GetSourceRealObjectCount(int& count) const;
  void GetSourceCreatedObjectCount(int& count) const;
  void GetSourceDiscardedObjectCount(int& count) const;
  void GetTargetProductCount(int& count) const;
  void GetTargetProductInstanceCount(int& count) const;
  void GetTargetGeometryObjectCount(int& count) const;

  // Per-type tallies of source objects read ("SourceReal"), created and discarded. An
  // increment adds 1 to `type`, entering it first when it is new; the plain counters are not
  // touched. A GroupCount getter returns the number of distinct types. A GroupCounts getter
  // appends each type and its count to `types` and `counts`, in ascending order of type,
  // without clearing them first, and returns the number of pairs appended.
  void IncrementReadMap(const KOLVString& type);
  void IncrementCreateMap(const KOLVString& type);
  void IncrementDiscardMap(const KOLVString& type);
  unsigned long long GetSourceRealObjectGroupCount() const;
  unsigned long long GetSourceCreatedObjectGroupCount() const;
  unsigned long long GetSourceDiscardedObjectGroupCount() const;
  unsigned long long GetSourceRealObjectGroupCounts(std::vector<KOLVString>& types,
                                                    std::vector<unsigned long long>& counts) const;
  unsigned long long GetSourceCreatedObjectGroupCounts(
      std::vector<KOLVString>& types, std::vector<unsigned long long>& counts) const;
  unsigned long long GetSourceDiscardedObjectGroupCounts(
      std::vector<KOLVString>& types, std::vector<unsigned long long>& counts) const;

  // Translation options in order of arrival; the same option may appear more than once.
  void AddOptionToArray(const KOLVString& option, const KOLVString& value);
  int GetNumberOfOptions();
  // The pair at `index`, 0 being the oldest. Valid until the next AddOptionToArray, an
  // assignment onto the store or its destruction. An index outside 0 to
  // GetNumberOfOptions() - 1 yields a pair of empty strings.
  const std::pair<KOLVString, KOLVString>& GetOptionAt(int index);

  // Failures keyed by KO reason: the first PID reported for a reason is kept, later ones are
  // ignored.
  void SetKOReasonAndPID(KOLVString& koReason, KOLVString& pid);
  void GetNumberOfErrors(int& count);
  // Writes the PID stored under the key KOLVString(number) into `value`. A key not present is
  // entered with an empty PID first, so `value` becomes empty and the failures grow by one.
  void GetErrorAt(int number, KOLVString& value);
  // Replaces the whole content of `map` with a copy of the failures.
  void GetPIDAndKOReasonMap(FailureMap& map);

  // Source file extensions in order of arrival: every call appends, repeats included.
  void SetSourceFileExtension(KOLVString& extension);
  void GetNumberOfSrcFileExtensions(int& count);
  // Assigns the extension at `index` (0 the oldest) to `extension`; an index outside 0 to
  // the count - 1 assigns the empty string.
  void GetSrcFileExtensionAt(int index, KOLVString& extension);
  // The path and the translation type are replaced by each call.
  void SetSourceFilePath(KOLVFilePath& path);
  KOLVFilePath GetSourceFilePath();
  void SetTranslationType(KOLVString& type);
  KOLVString GetTranslationType();

  // The start of the translation and its total duration; each store replaces the value.
  void StoreTranslationStartTime(TimePoint start);
  TimePoint GetTranslationStartTime();
  void StoreTotalTranslationTime(Seconds total);
  Seconds GetTotalTranslationTime();

 private:
  using TypeTally = std::map<KOLVString, unsigned long long>;

  int sourceRealObjectCount = 0;
  int sourceCreatedObjectCount = 0;
  int sourceDiscardedObjectCount = 0;
  int targetProductCount = 0;
  int targetProductInstanceCount = 0;
  int targetGeometryObjectCount = 0;
  TypeTally readMap;
  TypeTally createMap;
  TypeTally discardMap;
  FailureMap pidAndKOReasonMap;
  std::vector<std::pair<KOLVString, KOLVString>> options;
  KOLVFilePath sourceFilePath;
  std::vector<KOLVString> srcFileExtensions;
  KOLVString translationType;
  TimePoint translationStartTime{};
  Seconds totalTranslationTime{0.0};
};

#endif
