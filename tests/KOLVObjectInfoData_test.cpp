// The statistics store: a new store, counters, the per-type tallies and their appending
// getters, failures (first PID wins, insert-or-find by number), options, extensions, the
// replaced values, times, copies and assignment.
#include "KOLVObjectInfoData.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "CaseName.h"
#include "KOLVFilePath.h"
#include "KOLVString.h"
#include "StoreDump.h"
#include "TestText.h"

namespace {

using kolv_test::DumpStore;
using kolv_test::Utf8;

using Tally = std::vector<std::pair<std::string, unsigned long long>>;
using GroupCounts = unsigned long long (KOLVObjectInfoData::*)(
    std::vector<KOLVString>&, std::vector<unsigned long long>&) const;
using CountGetter = void (KOLVObjectInfoData::*)(int&) const;

// Calls one of the three types-and-counts getters on empty vectors and pairs type and count by
// index. The getter's return value is not looked at here; the appending test checks it.
Tally Read(const KOLVObjectInfoData& data, GroupCounts getter) {
  std::vector<KOLVString> types;
  std::vector<unsigned long long> counts;
  (data.*getter)(types, counts);
  // An ASSERT cannot be used in a function that returns a value. The test therefore runs on after
  // a mismatch, and the loop stops at the shorter vector.
  EXPECT_EQ(types.size(), counts.size());
  Tally tally;
  for (std::size_t i = 0; i < types.size() && i < counts.size(); ++i)
    tally.emplace_back(types[i].ToUTF8(), counts[i]);
  return tally;
}

// The start value is one that no test expects, so a getter that does not write its output is
// noticed even where the expected count is 0.
int Count(const KOLVObjectInfoData& data, CountGetter getter) {
  int count = -12345;
  (data.*getter)(count);
  return count;
}

int Errors(KOLVObjectInfoData& data) {
  int count = -1;
  data.GetNumberOfErrors(count);
  return count;
}

int Extensions(KOLVObjectInfoData& data) {
  int count = -1;
  data.GetNumberOfSrcFileExtensions(count);
  return count;
}

// The plain counters. EachIncrement compares these member pointers with the one in its row to tell
// the fed counter from the others.
const CountGetter kCounters[] = {
    &KOLVObjectInfoData::GetSourceRealObjectCount,
    &KOLVObjectInfoData::GetSourceCreatedObjectCount,
    &KOLVObjectInfoData::GetSourceDiscardedObjectCount,
    &KOLVObjectInfoData::GetTargetProductCount,
    &KOLVObjectInfoData::GetTargetProductInstanceCount,
    &KOLVObjectInfoData::GetTargetGeometryObjectCount,
};

TEST(KOLVObjectInfoDataTest, NewStoreIsEmpty) {
  KOLVObjectInfoData data;
  for (CountGetter getter : kCounters)
    EXPECT_EQ(Count(data, getter), 0);
  EXPECT_EQ(data.GetSourceRealObjectGroupCount(), 0u);
  EXPECT_EQ(data.GetSourceCreatedObjectGroupCount(), 0u);
  EXPECT_EQ(data.GetSourceDiscardedObjectGroupCount(), 0u);
  EXPECT_EQ(data.GetNumberOfOptions(), 0);
  EXPECT_EQ(Errors(data), 0);
  EXPECT_EQ(Extensions(data), 0);
  EXPECT_EQ(data.GetTranslationType().length(), 0);
  EXPECT_EQ(data.GetSourceFilePath().GetPath().length(), 0);
  // A store that was given no start time reads as the clock's epoch, not as the time of its
  // construction.
  EXPECT_EQ(data.GetTranslationStartTime().time_since_epoch().count(), 0);
  EXPECT_EQ(data.GetTotalTranslationTime().count(), 0.0);
}

// Each counter's increment, with the counter it feeds.
struct IncrementRow {
  const char* name;
  // A plain function pointer, to which a lambda without captures converts. The wrapper gives all
  // rows one signature, although the discarded counter's increment takes an amount and the others
  // take none.
  void (*increment)(KOLVObjectInfoData&);
  CountGetter own;
};

void PrintTo(const IncrementRow& row, std::ostream* os) {
  *os << row.name;
}

const IncrementRow kIncrements[] = {
    {"source real", [](KOLVObjectInfoData& d) { d.IncrementSourceRealObjectCount(); },
     &KOLVObjectInfoData::GetSourceRealObjectCount},
    {"source created", [](KOLVObjectInfoData& d) { d.IncrementSourceCreatedObjectCount(); },
     &KOLVObjectInfoData::GetSourceCreatedObjectCount},
    {"source discarded", [](KOLVObjectInfoData& d) { d.IncrementSourceDiscardedObjectCount(1); },
     &KOLVObjectInfoData::GetSourceDiscardedObjectCount},
    {"target product", [](KOLVObjectInfoData& d) { d.IncrementTargetProductCount(); },
     &KOLVObjectInfoData::GetTargetProductCount},
    {"target product instance",
     [](KOLVObjectInfoData& d) { d.IncrementTargetProductInstanceCount(); },
     &KOLVObjectInfoData::GetTargetProductInstanceCount},
    {"target geometry object",
     [](KOLVObjectInfoData& d) { d.IncrementTargetGeometryObjectCount(); },
     &KOLVObjectInfoData::GetTargetGeometryObjectCount},
};

class EachIncrement : public ::testing::TestWithParam<IncrementRow> {};

TEST_P(EachIncrement, FeedsOnlyItsOwnCounter) {
  const IncrementRow& row = GetParam();
  KOLVObjectInfoData data;
  // Two steps tell counting from merely setting a value: the row's own counter must read 2 and the
  // other counters 0.
  row.increment(data);
  row.increment(data);
  for (std::size_t j = 0; j < std::size(kCounters); ++j)
    EXPECT_EQ(Count(data, kCounters[j]), kCounters[j] == row.own ? 2 : 0) << "counter #" << j;
  // The plain increments name no type, so they must leave the per-type maps empty. The group
  // counts are unsigned, so one sum covers the three maps.
  EXPECT_EQ(data.GetSourceRealObjectGroupCount() + data.GetSourceCreatedObjectGroupCount() +
                data.GetSourceDiscardedObjectGroupCount(),
            0u);
}

INSTANTIATE_TEST_SUITE_P(KOLVObjectInfoDataTest, EachIncrement, ::testing::ValuesIn(kIncrements),
                         kolv_test::CaseNameOfRow());

// The amount is signed and is added as given: 5 - 2 + 0 = 3. A negative amount lowers the count,
// and zero leaves it alone.
TEST(KOLVObjectInfoDataTest, DiscardedCountAddsWhatItIsGiven) {
  KOLVObjectInfoData data;
  data.IncrementSourceDiscardedObjectCount(5);
  data.IncrementSourceDiscardedObjectCount(-2);
  data.IncrementSourceDiscardedObjectCount(0);
  EXPECT_EQ(Count(data, &KOLVObjectInfoData::GetSourceDiscardedObjectCount), 3);
}

TEST(KOLVObjectInfoDataTest, CounterStopsAtTheLimitsOfInt) {
  KOLVObjectInfoData data;
  data.IncrementSourceDiscardedObjectCount(INT_MAX);
  // INT_MAX + 10 would overflow, which is undefined for int, so the counter has to stay at
  // INT_MAX.
  data.IncrementSourceDiscardedObjectCount(10);
  EXPECT_EQ(Count(data, &KOLVObjectInfoData::GetSourceDiscardedObjectCount), INT_MAX);
  // The excess of 10 is not remembered: one step down from the limit gives INT_MAX - 1 at once.
  data.IncrementSourceDiscardedObjectCount(-1);
  EXPECT_EQ(Count(data, &KOLVObjectInfoData::GetSourceDiscardedObjectCount), INT_MAX - 1);
  KOLVObjectInfoData low;
  // The lower limit needs a store of its own, and behaves the same way: INT_MIN - 1 stays INT_MIN.
  low.IncrementSourceDiscardedObjectCount(INT_MIN);
  low.IncrementSourceDiscardedObjectCount(-1);
  EXPECT_EQ(Count(low, &KOLVObjectInfoData::GetSourceDiscardedObjectCount), INT_MIN);
}

// Each per-type increment, its number-of-types getter and its types-and-counts getter.
struct TallyRow {
  const char* name;
  void (KOLVObjectInfoData::*increment)(const KOLVString&);
  unsigned long long (KOLVObjectInfoData::*groupCount)() const;
  GroupCounts groupCounts;
  // The plain counter of the same category, which the per-type increment must leave alone.
  CountGetter plainCounter;
};
const TallyRow kTallies[] = {
    {"read", &KOLVObjectInfoData::IncrementReadMap,
     &KOLVObjectInfoData::GetSourceRealObjectGroupCount,
     &KOLVObjectInfoData::GetSourceRealObjectGroupCounts,
     &KOLVObjectInfoData::GetSourceRealObjectCount},
    {"created", &KOLVObjectInfoData::IncrementCreateMap,
     &KOLVObjectInfoData::GetSourceCreatedObjectGroupCount,
     &KOLVObjectInfoData::GetSourceCreatedObjectGroupCounts,
     &KOLVObjectInfoData::GetSourceCreatedObjectCount},
    {"discarded", &KOLVObjectInfoData::IncrementDiscardMap,
     &KOLVObjectInfoData::GetSourceDiscardedObjectGroupCount,
     &KOLVObjectInfoData::GetSourceDiscardedObjectGroupCounts,
     &KOLVObjectInfoData::GetSourceDiscardedObjectCount},
};

void PrintTo(const TallyRow& row, std::ostream* os) {
  *os << row.name;
}

class TallyTest : public ::testing::TestWithParam<TallyRow> {};

TEST_P(TallyTest, CountsPerTypeInOrderOfTypeAndOnlyInItsOwnMap) {
  const TallyRow& row = GetParam();
  KOLVObjectInfoData data;
  // Five arrivals of three types, given out of order: the result must be sorted by type, with
  // Valve counted 3 times and the other two once.
  for (const char* type : {"Valve", "Pipe", "Valve", "Elbow", "Valve"})
    (data.*row.increment)(Utf8(type));
  EXPECT_EQ((data.*row.groupCount)(), 3u);
  EXPECT_EQ(Read(data, row.groupCounts), (Tally{{"Elbow", 1}, {"Pipe", 1}, {"Valve", 3}}));
  // The map and the plain counter are separate: counting a type does not raise the total, so a
  // caller that wants both has to make both calls.
  EXPECT_EQ(Count(data, row.plainCounter), 0);
  for (const TallyRow& other : kTallies) {
    // Compares the names' characters, not their addresses, to skip the row under test; the other
    // two maps must have stayed empty.
    if (std::string(other.name) != row.name) {
      EXPECT_EQ((data.*other.groupCount)(), 0u) << other.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(KOLVObjectInfoDataTest, TallyTest, ::testing::ValuesIn(kTallies),
                         kolv_test::CaseNameOfRow());

// Ordering by length would put "b" before "ab" and "abc". By character, "B" comes before "a", a
// prefix comes before the longer text that starts with it, and "b" follows "abc".
TEST(KOLVObjectInfoDataTest, TypesAreOrderedByCharacterNotByLength) {
  KOLVObjectInfoData data;
  for (const char* type : {"b", "ab", "a", "\xC3\xA9", "B", "abc"})  // "é" after ASCII
    data.IncrementCreateMap(Utf8(type));
  EXPECT_EQ(Read(data, &KOLVObjectInfoData::GetSourceCreatedObjectGroupCounts),
            (Tally{{"B", 1}, {"a", 1}, {"ab", 1}, {"abc", 1}, {"b", 1}, {"\xC3\xA9", 1}}));
}

TEST(KOLVObjectInfoDataTest, LongTypesWithASharedPrefixAreOrderedByCharacter) {
  const std::string prefix = "PipingComponent.Valve.GateValve.Flanged.Class300.";  // 49 bytes
  // These types agree in their first 46 characters, so the order is decided only near the end.
  // With "/" at index 46 the text sorts before the one with "0" there, though both are 47 long.
  // After the full prefix, "ab" precedes "a\xC3\xA9", and prefix + "a" is given twice and must be
  // counted as 2.
  const std::vector<std::string> types = {
      prefix + "b",         prefix + "a\xC3\xA9",       prefix + "ab", prefix + "a", prefix,
      prefix.substr(0, 47), prefix.substr(0, 46) + "/", prefix + "a"};
  KOLVObjectInfoData data;
  for (const std::string& type : types)
    data.IncrementCreateMap(Utf8(type));
  EXPECT_EQ(Read(data, &KOLVObjectInfoData::GetSourceCreatedObjectGroupCounts),
            (Tally{{prefix.substr(0, 46) + "/", 1},
                   {prefix.substr(0, 47), 1},
                   {prefix, 1},
                   {prefix + "a", 2},
                   {prefix + "ab", 1},
                   {prefix + "a\xC3\xA9", 1},
                   {prefix + "b", 1}}));
}

// The getters do not clear the vectors, so a caller who wants one reading must pass empty ones.
TEST(KOLVObjectInfoDataTest, GroupCountsAppendBehindWhatTheVectorsHold) {
  KOLVObjectInfoData data;
  data.IncrementReadMap(Utf8("P"));
  data.IncrementReadMap(Utf8("V"));
  data.IncrementReadMap(Utf8("P"));
  std::vector<KOLVString> types{Utf8("kept")};
  std::vector<unsigned long long> counts{99};
  // The return value is the number of types in the store, not the size of the vectors: it is 2
  // both times, while the vectors grow from 1 to 3 to 5 entries.
  EXPECT_EQ(data.GetSourceRealObjectGroupCounts(types, counts), 2u);
  EXPECT_EQ(data.GetSourceRealObjectGroupCounts(types, counts), 2u);
  ASSERT_EQ(types.size(), 5u);
  // The 99 stays in front, then P = 2 and V = 1 follow once for each call. The types below must
  // line up with these counts index by index.
  ASSERT_EQ(counts, (std::vector<unsigned long long>{99, 2, 1, 2, 1}));
  EXPECT_EQ(types[0].ToUTF8() + types[1].ToUTF8() + types[2].ToUTF8() + types[3].ToUTF8() +
                types[4].ToUTF8(),
            "keptPVPV");

  // An empty store returns 0 and adds nothing, so the five entries from before remain.
  KOLVObjectInfoData empty;
  EXPECT_EQ(empty.GetSourceDiscardedObjectGroupCounts(types, counts), 0u);
  EXPECT_EQ(types.size(), 5u);
  EXPECT_EQ(counts.size(), 5u);
}

// The reason is the key and the PID the value. A second PID for the same reason is dropped, so the
// number of errors counts different reasons, not failed objects.
TEST(KOLVObjectInfoDataTest, FirstPidOfAReasonIsKept) {
  KOLVObjectInfoData data;
  KOLVString reason = Utf8("no target class");
  KOLVString first = Utf8("P1");
  KOLVString second = Utf8("P2");
  data.SetKOReasonAndPID(reason, first);
  data.SetKOReasonAndPID(reason, second);
  EXPECT_EQ(Errors(data), 1);
  KOLVObjectInfoData::FailureMap map;
  data.GetPIDAndKOReasonMap(map);
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.at(reason).ToUTF8(), "P1");
}

TEST(KOLVObjectInfoDataTest, ErrorAtFindsByNumberAndEntersAMissingNumber) {
  KOLVObjectInfoData data;
  // The key is the string made from the number 0. GetErrorAt(0) looks for that key, so its
  // argument is a number to find and not a position in the map.
  KOLVString zero(0);
  KOLVString pid = Utf8("X");
  data.SetKOReasonAndPID(zero, pid);
  KOLVString value = Utf8("stale");
  data.GetErrorAt(0, value);
  EXPECT_EQ(value.ToUTF8(), "X");
  EXPECT_EQ(Errors(data), 1);
  // No such key exists, so the output becomes empty and the number is entered as a new failure.
  // Reading can therefore change the store: the error count goes from 1 to 2.
  data.GetErrorAt(-17, value);
  EXPECT_EQ(value.length(), 0);
  EXPECT_EQ(Errors(data), 2);
  data.GetErrorAt(-17, value);  // now present: found, not entered again
  EXPECT_EQ(Errors(data), 2);
}

TEST(KOLVObjectInfoDataTest, FailureMapCopyReplacesWhatTheTargetHeld) {
  KOLVObjectInfoData data;
  KOLVString reason = Utf8("R");
  KOLVString pid = Utf8("P");
  data.SetKOReasonAndPID(reason, pid);
  // The target starts with a key that the store lacks and with a different value for the key it
  // has. A merge would keep "old", and an insert that skips existing keys would keep "other"; both
  // must be gone.
  KOLVObjectInfoData::FailureMap map{{Utf8("old"), Utf8("gone")}, {Utf8("R"), Utf8("other")}};
  data.GetPIDAndKOReasonMap(map);
  EXPECT_EQ(map, (KOLVObjectInfoData::FailureMap{{Utf8("R"), Utf8("P")}}));
}

// Options and extensions are lists, not maps: "Merge" set twice stays as two entries, with the
// later value not replacing the earlier one, and ".xml" appears twice as well.
TEST(KOLVObjectInfoDataTest, OptionsAndExtensionsKeepEveryArrivalInOrder) {
  KOLVObjectInfoData data;
  data.AddOptionToArray(Utf8("Merge"), Utf8("on"));
  data.AddOptionToArray(Utf8("Units"), Utf8("mm"));
  data.AddOptionToArray(Utf8("Merge"), Utf8("off"));
  ASSERT_EQ(data.GetNumberOfOptions(), 3);
  std::vector<std::string> options;
  for (int i = 0; i < data.GetNumberOfOptions(); ++i) {
    const auto& [option, value] = data.GetOptionAt(i);
    options.push_back(option.ToUTF8() + "=" + value.ToUTF8());
  }
  EXPECT_EQ(options, (std::vector<std::string>{"Merge=on", "Units=mm", "Merge=off"}));

  KOLVString xml = Utf8(".xml");
  KOLVString zip = Utf8(".zip");
  data.SetSourceFileExtension(xml);
  data.SetSourceFileExtension(zip);
  data.SetSourceFileExtension(xml);
  ASSERT_EQ(Extensions(data), 3);
  std::string extensions;
  for (int i = 0; i < 3; ++i) {
    KOLVString extension;
    data.GetSrcFileExtensionAt(i, extension);
    extensions += extension.ToUTF8();
  }
  EXPECT_EQ(extensions, ".xml.zip.xml");
  // The same string object was passed twice, so a setter that changed or emptied it would also
  // spoil the third entry.
  EXPECT_EQ(xml.ToUTF8(), ".xml") << "the setter modified its argument";
}

struct IndexRow {
  const char* name;
  int index;
};

// Prints the number itself, so a failure shows which index was read.
void PrintTo(const IndexRow& row, std::ostream* os) {
  *os << row.index;
}

// One option and one extension are stored; each row reads one index past them.
const IndexRow kOutsideIndexes[] = {
    {"minus one", -1}, {"one past the end", 1}, {"int max", INT_MAX}, {"int min", INT_MIN}};

class IndexOutsideTheLists : public ::testing::TestWithParam<IndexRow> {};

// With one entry in each list, 0 is the only valid index. The value 1 tests the upper bound at its
// edge, -1 the lower one, and the int limits show arithmetic on the index that overflows.
TEST_P(IndexOutsideTheLists, YieldsEmptyText) {
  const int index = GetParam().index;
  KOLVObjectInfoData data;
  data.AddOptionToArray(Utf8("Merge"), Utf8("on"));
  KOLVString xml = Utf8(".xml");
  data.SetSourceFileExtension(xml);
  // An index outside the list still yields a pair, with both texts empty, so a caller cannot tell
  // it from a stored option whose name and value are empty.
  EXPECT_EQ(data.GetOptionAt(index).first.length(), 0);
  EXPECT_EQ(data.GetOptionAt(index).second.length(), 0);
  // The old text must be cleared, not left in place, when the index is outside the list.
  KOLVString extension = Utf8("stale");
  data.GetSrcFileExtensionAt(index, extension);
  EXPECT_EQ(extension.length(), 0);
}

INSTANTIATE_TEST_SUITE_P(KOLVObjectInfoDataTest, IndexOutsideTheLists,
                         ::testing::ValuesIn(kOutsideIndexes), kolv_test::CaseNameOfRow());

// These members hold a single value and the last one set wins, unlike the failures, where the
// first PID stays, and the lists, which keep each arrival.
TEST(KOLVObjectInfoDataTest, PathTypeAndTimesKeepTheLastValue) {
  KOLVObjectInfoData data;
  KOLVFilePath first(Utf8("/models/a.xml"));
  KOLVFilePath second(Utf8("/models/b.xml"));
  data.SetSourceFilePath(first);
  data.SetSourceFilePath(second);
  EXPECT_EQ(data.GetSourceFilePath().GetPath().ToUTF8(), "/models/b.xml");
  KOLVString full = Utf8("full");
  KOLVString update = Utf8("update");
  data.SetTranslationType(full);
  data.SetTranslationType(update);
  EXPECT_EQ(data.GetTranslationType().ToUTF8(), "update");

  using Ticks = KOLVObjectInfoData::TimePoint::duration;
  data.StoreTranslationStartTime(KOLVObjectInfoData::TimePoint(Ticks(5)));
  // A time before the epoch must be kept with its sign, and this count of ticks is too large for
  // 32 bits, so narrowing on the way would show.
  data.StoreTranslationStartTime(KOLVObjectInfoData::TimePoint(Ticks(-9000000000LL)));
  EXPECT_EQ(data.GetTranslationStartTime().time_since_epoch().count(), -9000000000LL);
  data.StoreTotalTranslationTime(KOLVObjectInfoData::Seconds(1.5));
  data.StoreTotalTranslationTime(KOLVObjectInfoData::Seconds(0.25));
  // 0.25 has an exact binary form, so comparing the doubles for equality is sound here.
  EXPECT_EQ(data.GetTotalTranslationTime().count(), 0.25);
}

// A store with something in every member.
void Fill(KOLVObjectInfoData& data, const char* tag) {
  // One text serves as type, reason, PID, option, extension, path and translation type, so a
  // search for the tag in a dump finds it wherever it got in. A further call with another tag adds
  // to the counters, maps and lists, but replaces the path and the translation type.
  KOLVString text = Utf8(tag);
  KOLVFilePath path(text);
  data.IncrementSourceCreatedObjectCount();
  data.IncrementTargetGeometryObjectCount();
  data.IncrementReadMap(text);
  data.IncrementCreateMap(text);
  data.IncrementDiscardMap(text);
  data.SetKOReasonAndPID(text, text);
  data.AddOptionToArray(text, text);
  data.SetSourceFileExtension(text);
  data.SetSourceFilePath(path);
  data.SetTranslationType(text);
  data.StoreTranslationStartTime(
      KOLVObjectInfoData::TimePoint(KOLVObjectInfoData::TimePoint::duration(42)));
  data.StoreTotalTranslationTime(KOLVObjectInfoData::Seconds(2.5));
}

TEST(KOLVObjectInfoDataTest, CopyIsAnIndependentSnapshot) {
  KOLVObjectInfoData source;
  Fill(source, "A");
  const std::string before = DumpStore(source);
  KOLVObjectInfoData copy(source);
  EXPECT_EQ(DumpStore(copy), before);
  // Independence is tested in both directions: first the copy is changed and the source must keep
  // its dump, then the source is changed and nothing of it may show in the copy.
  Fill(copy, "B");
  EXPECT_EQ(DumpStore(source), before);
  Fill(source, "C");
  // The search works only while DumpStore's own wording contains no capital C; the same holds for
  // the B in the assignment test.
  EXPECT_EQ(DumpStore(copy).find("C"), std::string::npos);
}

TEST(KOLVObjectInfoDataTest, AssignmentReplacesEveryContentAndSelfAssignmentChangesNothing) {
  KOLVObjectInfoData source;
  Fill(source, "A");
  KOLVObjectInfoData target;
  // Filled twice, so the target holds more entries and higher counts than the source. Anything
  // that the assignment adds to or leaves behind, instead of replacing, makes the dumps differ.
  Fill(target, "T");
  Fill(target, "U");
  target = source;
  EXPECT_EQ(DumpStore(target), DumpStore(source));
  // Changing the target afterwards shows that the assignment copied the contents and did not leave
  // the two stores sharing them.
  Fill(target, "B");
  EXPECT_EQ(DumpStore(source).find("B"), std::string::npos);

  const std::string before = DumpStore(source);
  // The reference makes this a real self-assignment without the compiler warning that source =
  // source can cause. An operator that cleared its target before copying would lose the contents
  // here.
  KOLVObjectInfoData& alias = source;
  source = alias;
  EXPECT_EQ(DumpStore(source), before);
}

}  // namespace
