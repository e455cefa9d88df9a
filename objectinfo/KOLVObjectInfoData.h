// The statistics of one translation: plain counters, per-type tallies of source objects,
// failures, options, source file data and times. Filled by KOLVObjectInfoListener, read by the
// host once the translation is over. A value type owning all it holds; copies are independent
// snapshots. Not synchronised: calls on one store come from one thread at a time.
#ifndef KOLV_OBJECT_INFO_DATA_H
#define KOLV_OBJECT_INFO_DATA_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <ratio>
#include <unordered_map>
#include <utility>
#include <vector>

#include "KOLVFilePath.h"
#include "KOLVString.h"
#include "KOLVXMpLantUtilsExport.h"

namespace kolv_objectinfo {
struct TypedFirePath;
}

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
  friend struct kolv_objectinfo::TypedFirePath;  // the listener's way to IncrementByText

  using TypeTally = std::map<KOLVString, unsigned long long>;

  // Finds a tally's count from the UTF-8 bytes a type was given as, before any string is made
  // of them: by a hash of the bytes, then one comparison of the bytes. Only a cache of the
  // tally, whose nodes never move: a copy of a store starts with it empty, an assignment
  // empties it, and a text it does not hold is looked up in the tally as before.
  class TypeIndex {
   public:
    TypeIndex() = default;
    TypeIndex(const TypeIndex& /*other*/) noexcept {}
    TypeIndex& operator=(const TypeIndex& other) noexcept;

    // What the index knows a text by: its size, its first and last eight bytes (which hold
    // all of a text of up to 16 bytes, so that most texts are compared without reading them
    // again), and a hash of all its bytes.
    struct Key {
      std::size_t size;
      std::uint64_t head, tail;
      std::uint64_t hash;
    };
    static Key KeyOf(const char* text);
    // The count filed for `text`, whose key is `key`, or null.
    unsigned long long* Find(const char* text, const Key& key) const;
    // Makes room for one more text of `size` bytes, so that Add cannot fail.
    void Reserve(std::size_t size);
    // Files `count` for the text, in the room Reserve made; a text whose place would be too
    // far from where its hash points (only crafted texts come there) is left to the tally.
    void Add(const char* text, const Key& key, unsigned long long* count) noexcept;

   private:
    struct Slot {
      Key key;
      std::size_t offset;         // of a text of more than 16 bytes in bytes_
      unsigned long long* count;  // null in a free slot
    };
    void Rehash(std::size_t slots);

    std::vector<Slot> slots_;  // empty, or a power of two of which at most half are in use
    std::vector<char> bytes_;  // the texts of more than 16 bytes, one after the other
    std::size_t used_ = 0;
    std::size_t mask_ = 0;  // the number of slots - 1
    unsigned shift_ = 64;   // a hash shifted right by it is the slot it points to
  };

  // Adds 1 to the type spelled by the UTF-8 `text` (not null, not empty) in `tally`, found
  // through `index`; the type's string is made only when the index does not know the text.
  static void IncrementByText(TypeTally& tally, TypeIndex& index, const char* text);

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
  // After the members above, which keep their places: the indexes of the three tallies.
  TypeIndex readIndex;
  TypeIndex createIndex;
  TypeIndex discardIndex;
};

#endif
