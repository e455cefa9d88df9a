// The statistics listener end to end: events fired by the translator and info events posted by
// the host reach the store through the bus, each as exactly the store operation of its row;
// foreign events change nothing; timing; several listeners; destruction; copies.
#include "KOLVObjectInfoListener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "CaseName.h"
#include "KOLCEventBus.h"
#include "KOLVFailureInfoEvent.h"
#include "KOLVFilePath.h"
#include "KOLVObjectInfoData.h"
#include "KOLVSourceCreatedObjectInfoEvent.h"
#include "KOLVSourceDiscardedObjectInfoEvent.h"
#include "KOLVSourceFileExtensionInfoEvent.h"
#include "KOLVSourceFilePathInfoEvent.h"
#include "KOLVSourceRealObjectInfoEvent.h"
#include "KOLVString.h"
#include "KOLVTargetGeometryObjectInfoEvent.h"
#include "KOLVTargetProductInfoEvent.h"
#include "KOLVTargetProductInstanceInfoEvent.h"
#include "KOLVTranslationOptionInfoEvent.h"
#include "KOLVTranslationTimeEndEvent.h"
#include "KOLVTranslationTimeStartEvent.h"
#include "KOLVTranslationTypeInfoEvent.h"
#include "KOLVWarningEvent.h"
#include "StoreDump.h"
#include "TestText.h"

namespace {

using kolv_test::DumpStore;
using kolv_test::Utf8;

// GetObjectInfoData sets the caller's pointer to the listener's own store, not to a copy. Changes
// made through this reference are therefore seen by the listener, and the reference must not be
// used after the listener is destroyed.
KOLVObjectInfoData& StoreOf(KOLVObjectInfoListener& listener) {
  KOLVObjectInfoData* data = nullptr;
  listener.GetObjectInfoData(data);
  return *data;
}

// The info events are built on the stack and gone once the helper returns, so the listener has to
// take what it needs from them during PostEvent.
void PostOption(const char* option, const char* value) {
  KOLVTranslationOptionInfoEvent event(Utf8(option), Utf8(value));
  KOLCEventBus::GetEventBus().PostEvent(event);
}
void PostExtension(const char* extension) {
  KOLVSourceFileExtensionInfoEvent event(Utf8(extension));
  KOLCEventBus::GetEventBus().PostEvent(event);
}
void PostTranslationType(const char* type) {
  KOLVTranslationTypeInfoEvent event(Utf8(type));
  KOLCEventBus::GetEventBus().PostEvent(event);
}
void PostPath(const char* path) {
  KOLVSourceFilePathInfoEvent event{KOLVFilePath(Utf8(path))};
  KOLCEventBus::GetEventBus().PostEvent(event);
}
void FireFailure(const char* reason, const char* pid) {
  KOLVString koReason = Utf8(reason);
  KOLVString objectPid = Utf8(pid);
  KOLVFailureInfoEvent::Fire(koReason, objectPid);
}

// An event of another part of the host whose name merely starts like one of ours.
class LookalikeEvent : public KOLCEvent {
 public:
  // The trailing X makes this a different name. A listener that compared names just up to the
  // length of its own would count the event as a created object.
  LookalikeEvent() { SetEventName("KOLVSourceCreatedObjectInfoEventX"); }
  KOLCEvent* Clone() const override { return new LookalikeEvent(*this); }
};

// One posted event and the store operation it must amount to (none for foreign events).
struct DispatchCase {
  const char* event;
  std::function<void()> post;
  std::function<void(KOLVObjectInfoData&)> expected;
};

void PrintTo(const DispatchCase& c, std::ostream* os) {
  *os << c.event;
}

using D = KOLVObjectInfoData;
// A type text leads to the map operation for that type; without a type, with null or with "" the
// plain counter is raised. The start and end events have no row, because the dump compared here
// includes clock times that two stores could not share.
const DispatchCase kDispatchCases[] = {
    {"created, typed", [] { KOLVSourceCreatedObjectInfoEvent::Fire("Pipe"); },
     [](D& d) { d.IncrementCreateMap(Utf8("Pipe")); }},
    {"created, untyped", [] { KOLVSourceCreatedObjectInfoEvent::Fire(); },
     [](D& d) { d.IncrementSourceCreatedObjectCount(); }},
    {"created, null type", [] { KOLVSourceCreatedObjectInfoEvent::Fire(nullptr); },
     [](D& d) { d.IncrementSourceCreatedObjectCount(); }},
    {"created, empty type", [] { KOLVSourceCreatedObjectInfoEvent::Fire(""); },
     [](D& d) { d.IncrementSourceCreatedObjectCount(); }},
    {"real, typed", [] { KOLVSourceRealObjectInfoEvent::Fire("Elbow"); },
     [](D& d) { d.IncrementReadMap(Utf8("Elbow")); }},
    {"real, untyped", [] { KOLVSourceRealObjectInfoEvent::Fire(); },
     [](D& d) { d.IncrementSourceRealObjectCount(); }},
    {"real, empty type", [] { KOLVSourceRealObjectInfoEvent::Fire(""); },
     [](D& d) { d.IncrementSourceRealObjectCount(); }},
    {"discarded, 5", [] { KOLVSourceDiscardedObjectInfoEvent::Fire(5); },
     [](D& d) { d.IncrementSourceDiscardedObjectCount(5); }},
    {"discarded, negative 2", [] { KOLVSourceDiscardedObjectInfoEvent::Fire(-2); },
     [](D& d) { d.IncrementSourceDiscardedObjectCount(-2); }},
    {"discarded, typed", [] { KOLVSourceDiscardedObjectInfoEvent::Fire("Valve"); },
     [](D& d) { d.IncrementDiscardMap(Utf8("Valve")); }},
    {"discarded, null type",
     [] { KOLVSourceDiscardedObjectInfoEvent::Fire(static_cast<const char*>(nullptr)); },
     [](D& d) { d.IncrementSourceDiscardedObjectCount(1); }},
    // Built directly rather than fired: its count is not read.
    {"discarded, typed, posted",
     [] {
       KOLVSourceDiscardedObjectInfoEvent event("Tee");
       KOLCEventBus::GetEventBus().PostEvent(event);
     },
     [](D& d) { d.IncrementDiscardMap(Utf8("Tee")); }},
    {"product", [] { KOLVTargetProductInfoEvent::Fire(); },
     [](D& d) { d.IncrementTargetProductCount(); }},
    {"product instance", [] { KOLVTargetProductInstanceInfoEvent::Fire(); },
     [](D& d) { d.IncrementTargetProductInstanceCount(); }},
    {"geometry", [] { KOLVTargetGeometryObjectInfoEvent::Fire(); },
     [](D& d) { d.IncrementTargetGeometryObjectCount(); }},
    {"option", [] { PostOption("Merge", "on"); },
     [](D& d) { d.AddOptionToArray(Utf8("Merge"), Utf8("on")); }},
    {"extension", [] { PostExtension(".xml"); },
     [](D& d) {
       KOLVString extension = Utf8(".xml");
       d.SetSourceFileExtension(extension);
     }},
    {"translation type", [] { PostTranslationType("full"); },
     [](D& d) {
       KOLVString type = Utf8("full");
       d.SetTranslationType(type);
     }},
    {"source file path", [] { PostPath("/models/plant.xml"); },
     [](D& d) {
       KOLVFilePath path(Utf8("/models/plant.xml"));
       d.SetSourceFilePath(path);
     }},
    {"failure", [] { FireFailure("no target class", "P-7"); },
     [](D& d) {
       KOLVString reason = Utf8("no target class");
       KOLVString pid = Utf8("P-7");
       d.SetKOReasonAndPID(reason, pid);
     }},
    {"warning (foreign)", [] { KOLVWarningEvent::Fire("duplicate key"); }, [](D&) {}},
    {"lookalike name (foreign)",
     [] {
       LookalikeEvent event;
       KOLCEventBus::GetEventBus().PostEvent(event);
     },
     [](D&) {}},
};

class DispatchTest : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchTest, EachEventBecomesExactlyItsStoreOperation) {
  const DispatchCase& c = GetParam();
  // Creating the listener puts it on the bus; no AddListener call is needed. The expected store
  // belongs to no listener, so the event can't reach it and it changes just through the row's own
  // operation.
  KOLVObjectInfoListener listener;
  KOLVObjectInfoData expected;
  KOLVObjectInfoData& store = StoreOf(listener);
  // A store that already holds something shows an operation that replaces instead of adds.
  for (KOLVObjectInfoData* data : {&store, &expected}) {
    // Both stores start with Pipe=1. Fire("Pipe") must then give Pipe=2, where an operation that
    // overwrote the entry would leave 1.
    data->IncrementCreateMap(Utf8("Pipe"));
    data->IncrementSourceDiscardedObjectCount(1);
  }
  c.post();
  c.expected(expected);
  // The whole content is compared, so a count that went to the right place and also to a wrong one
  // fails. For foreign events both dumps must still show nothing but the two seeded entries.
  EXPECT_EQ(DumpStore(store), DumpStore(expected));
}

INSTANTIATE_TEST_SUITE_P(KOLVObjectInfoListenerTest, DispatchTest,
                         ::testing::ValuesIn(kDispatchCases),
                         [](const ::testing::TestParamInfo<DispatchCase>& info) {
                           return kolv_test::CaseName(info.param.event);
                         });

TEST(KOLVObjectInfoListenerTest, RepeatedInfoEventsAppendOrReplaceAsTheStoreDoes) {
  KOLVObjectInfoListener listener;
  PostOption("Merge", "on");
  PostOption("Merge", "off");
  PostExtension(".xml");
  PostExtension(".xml");
  PostTranslationType("full");
  PostTranslationType("update");
  PostPath("/a.xml");
  PostPath("/b.xml");
  FireFailure("R", "P1");
  FireFailure("R", "P2");
  // Options and extensions are appended even when repeated, path and translation type keep the
  // last value, and for one failure reason the first PID stays: P2 does not replace P1. The false
  // argument leaves the times out of the dump.
  EXPECT_EQ(DumpStore(StoreOf(listener), false),
            "0 0 0 0 0 0 ko:R=P1 opt:Merge=on opt:Merge=off ext:.xml ext:.xml path:/b.xml "
            "type:update");
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

TEST(KOLVObjectInfoListenerTest, EndMeasuresFromTheLastStartAndKeepsIt) {
  KOLVObjectInfoListener listener;
  KOLVObjectInfoData& store = StoreOf(listener);
  const Clock::time_point before = Clock::now();
  KOLVTranslationTimeStartEvent::Fire();
  const auto start = store.GetTranslationStartTime();
  EXPECT_GE(start.time_since_epoch().count(),
            std::chrono::nanoseconds(before.time_since_epoch()).count());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  KOLVTranslationTimeEndEvent::Fire();
  const double first = store.GetTotalTranslationTime().count();
  // The lower limit leaves 5 ms of slack under the 50 ms sleep. The upper limit is measured and
  // not fixed, because a busy machine can sleep far longer than asked.
  EXPECT_GE(first, 0.045);
  EXPECT_LE(first, Seconds(Clock::now() - before));

  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // An end without a new start measures again from the same start, which must not move. The total
  // therefore grows by the 20 ms slept, of which 15 ms are required.
  KOLVTranslationTimeEndEvent::Fire();
  EXPECT_GE(store.GetTotalTranslationTime().count(), first + 0.015);
  EXPECT_EQ(store.GetTranslationStartTime(), start);

  // The pause keeps the new start clearly apart from the old one, and the total already stands at
  // 60 ms or more. The limit checked at the end runs from the restart, so a total that added up
  // instead of being replaced would normally exceed it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const Clock::time_point restart = Clock::now();
  KOLVTranslationTimeStartEvent::Fire();
  KOLVTranslationTimeEndEvent::Fire();
  EXPECT_GT(store.GetTranslationStartTime(), start);
  EXPECT_LE(store.GetTotalTranslationTime().count(), Seconds(Clock::now() - restart));
}

TEST(KOLVObjectInfoListenerTest, EndWithoutStartMeasuresFromTheClocksEpoch) {
  KOLVObjectInfoListener listener;
  // The start stays at the zero time point when no start event came, so the total is the clock's
  // whole reading. No exact value can be expected; the readings taken before and after the event
  // enclose it.
  const double before = Seconds(Clock::now().time_since_epoch());
  KOLVTranslationTimeEndEvent::Fire();
  const double after = Seconds(Clock::now().time_since_epoch());
  const double total = StoreOf(listener).GetTotalTranslationTime().count();
  EXPECT_GE(total, before);
  EXPECT_LE(total, after);
  EXPECT_EQ(StoreOf(listener).GetTranslationStartTime().time_since_epoch().count(), 0);
}

TEST(KOLVObjectInfoListenerTest, TwoListenersHaveTheirOwnStoresAndBothCount) {
  KOLVObjectInfoListener first;
  KOLVObjectInfoData* firstStore = nullptr;
  first.GetObjectInfoData(firstStore);
  KOLVObjectInfoData* again = nullptr;
  first.GetObjectInfoData(again);
  EXPECT_EQ(again, firstStore);
  KOLVSourceCreatedObjectInfoEvent::Fire("Pipe");  // before the second listener exists
  {
    KOLVObjectInfoListener second;
    EXPECT_NE(&StoreOf(second), firstStore);
    KOLVSourceCreatedObjectInfoEvent::Fire("Pipe");
    KOLVTargetProductInfoEvent::Fire();
    // The second listener missed the first Pipe and counts 1. Typed events show up under
    // "created:" and leave the leading plain numbers at 0; the fourth of these is the product
    // count, raised once.
    EXPECT_EQ(DumpStore(StoreOf(second)),
              "0 0 0 1 0 0 created:Pipe=1 path: type: start:0 total:0.000000");
  }
  EXPECT_EQ(DumpStore(*firstStore),
            "0 0 0 1 0 0 created:Pipe=2 path: type: start:0 total:0.000000");
}

TEST(KOLVObjectInfoListenerTest, DestroyedListenerIsOffTheBus) {
  KOLVObjectInfoListener survivor;
  auto listener = std::make_unique<KOLVObjectInfoListener>();
  const KOLCEventListener* address = listener.get();
  EXPECT_TRUE(KOLCEventBus::GetEventBus().HasListener(address));
  listener.reset();
  EXPECT_FALSE(KOLCEventBus::GetEventBus().HasListener(address));
  KOLVSourceRealObjectInfoEvent::Fire("Pipe");  // would reach freed memory if still added
  // The survivor proves that the event was really delivered, so the quiet passing of the destroyed
  // listener isn't due to an idle bus.
  EXPECT_EQ(StoreOf(survivor).GetSourceRealObjectGroupCount(), 1u);
}

// Whether the source listener is destroyed before its copy.
class ListenerCopyTest : public ::testing::TestWithParam<bool> {};

TEST_P(ListenerCopyTest, CopyHasItsOwnCopyOfTheStoreAndCountsToo) {
  const bool sourceDiesFirst = GetParam();
  {
    auto source = std::make_unique<KOLVObjectInfoListener>();
    KOLVSourceCreatedObjectInfoEvent::Fire("Pipe");
    PostOption("Merge", "on");
    // The copy constructor has to put the new object on the bus as well; otherwise its geometry
    // count below would stay 0.
    auto copy = std::make_unique<KOLVObjectInfoListener>(*source);
    EXPECT_NE(&StoreOf(*copy), &StoreOf(*source));
    EXPECT_EQ(DumpStore(StoreOf(*copy)), DumpStore(StoreOf(*source)));

    KOLVTargetGeometryObjectInfoEvent::Fire();  // both are on the bus
    // Done on the store and not by an event, which would have reached both listeners.
    StoreOf(*source).IncrementReadMap(Utf8("only in the source"));
    int geometry = 0;
    StoreOf(*copy).GetTargetGeometryObjectCount(geometry);
    EXPECT_EQ(geometry, 1);
    EXPECT_EQ(StoreOf(*copy).GetSourceRealObjectGroupCount(), 0u);

    // References to the two pointers, not new owners, so reset on first really destroys the chosen
    // listener. If the two shared one store, the survivor would then work on freed memory.
    std::unique_ptr<KOLVObjectInfoListener>& first = sourceDiesFirst ? source : copy;
    std::unique_ptr<KOLVObjectInfoListener>& last = sourceDiesFirst ? copy : source;
    first.reset();
    KOLVTargetGeometryObjectInfoEvent::Fire();
    StoreOf(*last).GetTargetGeometryObjectCount(geometry);
    EXPECT_EQ(geometry, 2);
    EXPECT_EQ(StoreOf(*last).GetSourceCreatedObjectGroupCount(), 1u);
    last.reset();
  }
}

INSTANTIATE_TEST_SUITE_P(KOLVObjectInfoListenerTest, ListenerCopyTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "SourceDestroyedFirst" : "CopyDestroyedFirst";
                         });

TEST(KOLVObjectInfoListenerTest, AssignmentCopiesTheStoreContentIntoTheTargetsOwnStore) {
  KOLVObjectInfoListener target;
  KOLVObjectInfoData* targetStore = &StoreOf(target);
  // Present just in the target, so it must vanish with the assignment; a merge of the two stores
  // would keep it.
  StoreOf(target).IncrementCreateMap(Utf8("target only"));
  KOLVObjectInfoListener source;
  StoreOf(source).IncrementReadMap(Utf8("Pipe"));

  target = source;
  // The store object stays where it was and takes new content, so a pointer the host got earlier
  // remains valid.
  EXPECT_EQ(&StoreOf(target), targetStore);
  EXPECT_EQ(DumpStore(StoreOf(target)), DumpStore(StoreOf(source)));
  // A type added to the source afterwards must not appear in the target, which still holds the one
  // group Pipe.
  StoreOf(source).IncrementReadMap(Utf8("Valve"));
  EXPECT_EQ(StoreOf(target).GetSourceRealObjectGroupCount(), 1u);

  const std::string before = DumpStore(StoreOf(target));
  // The alias makes the next line a self-assignment. An assignment that cleared the target before
  // copying would lose everything there.
  KOLVObjectInfoListener& alias = target;
  target = alias;
  EXPECT_EQ(DumpStore(StoreOf(target)), before);
  // Exactly 1 in both: a target that the assignment had taken off the bus would show 0, and one
  // that was served twice would show 2.
  KOLVTargetProductInfoEvent::Fire();  // both still on the bus
  int products = 0;
  StoreOf(target).GetTargetProductCount(products);
  EXPECT_EQ(products, 1);
  StoreOf(source).GetTargetProductCount(products);
  EXPECT_EQ(products, 1);
}

// ---- Types counted from the text Fire was given ----

// Ways of counting one type whose spellings differ, and the store operations they amount to.
struct SpellingCase {
  const char* name;
  std::function<void(KOLVObjectInfoData& store)> count;
  std::function<void(KOLVObjectInfoData& expected)> expected;
};

void PrintTo(const SpellingCase& c, std::ostream* os) {
  *os << c.name;
}

// One is a prefix of another, two differ only in their last byte, one comes twice.
const char* const kLookalikeTypes[] = {
    "PipingComponent.Valve.GateValve", "PipingComponent.Valve.GateValvf",
    "PipingComponent.Valve.GateValve.", "PipingComponent.Valve.GateValve"};

const SpellingCase kSpellingCases[] = {
    // Both stray bytes become one U+FFFD: two texts, one type.
    {"two malformed texts of one type",
     [](D&) {
       // The bytes FF and FE never occur in valid UTF-8, so both texts decode to "Pipe " plus
       // U+FFFD. Tallies kept by raw bytes must still end in one entry with 3. The third call
       // repeats the first text after another spelling has come between.
       KOLVSourceCreatedObjectInfoEvent::Fire("Pipe \xFF");
       KOLVSourceCreatedObjectInfoEvent::Fire("Pipe \xFE");
       KOLVSourceCreatedObjectInfoEvent::Fire("Pipe \xFF");
     },
     [](D& d) {
       for (int i = 0; i < 3; ++i)
         d.IncrementCreateMap(Utf8("Pipe \xEF\xBF\xBD"));
     }},
    {"fired, then posted as a built event",
     [](D&) {
       KOLVSourceRealObjectInfoEvent::Fire("Elbow");
       KOLVSourceRealObjectInfoEvent event("Elbow");
       KOLCEventBus::GetEventBus().PostEvent(event);
       KOLVSourceRealObjectInfoEvent::Fire("Elbow");
     },
     [](D& d) {
       for (int i = 0; i < 3; ++i)
         d.IncrementReadMap(Utf8("Elbow"));
     }},
    {"counted on the store, then fired",
     [](D& store) {
       // Direct operations and fired events take turns, so neither side may rely on a count it
       // remembered: the entry must reach 4.
       store.IncrementDiscardMap(Utf8("Valve"));
       KOLVSourceDiscardedObjectInfoEvent::Fire("Valve");
       store.IncrementDiscardMap(Utf8("Valve"));
       KOLVSourceDiscardedObjectInfoEvent::Fire("Valve");
     },
     [](D& d) {
       for (int i = 0; i < 4; ++i)
         d.IncrementDiscardMap(Utf8("Valve"));
     }},
    {"texts that differ only at the end",
     [](D&) {
       // GateValve comes out at 2, the other two texts at 1 each. Comparing a prefix or just the
       // length would merge some of them.
       for (const char* type : kLookalikeTypes)
         KOLVSourceCreatedObjectInfoEvent::Fire(type);
     },
     [](D& d) {
       for (const char* type : kLookalikeTypes)
         d.IncrementCreateMap(Utf8(type));
     }},
};

class SpellingTest : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(SpellingTest, CountsAsTheStoreOperationsOfTheTypeDo) {
  KOLVObjectInfoListener listener;
  KOLVObjectInfoData expected;
  GetParam().count(StoreOf(listener));
  GetParam().expected(expected);
  EXPECT_EQ(DumpStore(StoreOf(listener)), DumpStore(expected));
}

INSTANTIATE_TEST_SUITE_P(KOLVObjectInfoListenerTest, SpellingTest,
                         ::testing::ValuesIn(kSpellingCases),
                         [](const ::testing::TestParamInfo<SpellingCase>& info) {
                           return kolv_test::CaseName(info.param.name);
                         });

// A store that is replaced while the listener fills it, by assignment through the pointer the
// host holds: the types known before are counted from the new content, never into the old.
TEST(KOLVObjectInfoListenerTest, StoreAssignedDuringTheTranslationCountsFromItsNewContent) {
  KOLVObjectInfoListener listener;
  KOLVObjectInfoData& store = StoreOf(listener);
  // These calls make Pipe and Elbow known to the listener, so that anything it remembers about
  // their entries is stale after the assignment below.
  KOLVSourceCreatedObjectInfoEvent::Fire("Pipe");
  KOLVSourceCreatedObjectInfoEvent::Fire("Pipe");
  KOLVSourceRealObjectInfoEvent::Fire("Elbow");

  KOLVObjectInfoData replacement;
  for (int i = 0; i < 5; ++i)
    replacement.IncrementCreateMap(Utf8("Pipe"));
  store = replacement;
  // Pipe goes from the assigned 5 to 6. Elbow is missing in the new content and has to be entered
  // anew with 1.
  KOLVSourceCreatedObjectInfoEvent::Fire("Pipe");
  KOLVSourceRealObjectInfoEvent::Fire("Elbow");
  KOLVObjectInfoData expected(replacement);
  expected.IncrementCreateMap(Utf8("Pipe"));
  expected.IncrementReadMap(Utf8("Elbow"));
  EXPECT_EQ(DumpStore(store), DumpStore(expected));

  // The same with an empty store: Pipe starts again at 1, and neither Elbow nor the old counts may
  // return.
  store = KOLVObjectInfoData();
  KOLVSourceCreatedObjectInfoEvent::Fire("Pipe");
  KOLVObjectInfoData fresh;
  fresh.IncrementCreateMap(Utf8("Pipe"));
  EXPECT_EQ(DumpStore(store), DumpStore(fresh));
}

// A copy of a listener counts known types in its own store, and a snapshot of a store
// counts nothing more.
TEST(KOLVObjectInfoListenerTest, CopiesCountKnownTypesInTheirOwnStores) {
  KOLVObjectInfoListener source;
  KOLVSourceCreatedObjectInfoEvent::Fire("Pipe");
  KOLVObjectInfoListener copy(source);
  KOLVObjectInfoData snapshot(StoreOf(source));
  const std::string before = DumpStore(snapshot);
  // Both listeners receive this one event and each reaches 2, while the snapshot, which is on no
  // bus, stays at 1. A copy that still pointed to the source's entries would leave the source at 3
  // and itself at 1.
  KOLVSourceCreatedObjectInfoEvent::Fire("Pipe");

  KOLVObjectInfoData expected;
  expected.IncrementCreateMap(Utf8("Pipe"));
  expected.IncrementCreateMap(Utf8("Pipe"));
  EXPECT_EQ(DumpStore(StoreOf(source)), DumpStore(expected));
  EXPECT_EQ(DumpStore(StoreOf(copy)), DumpStore(expected));
  EXPECT_EQ(DumpStore(snapshot), before);
}

// Thousands of types of every length from 1 to 100 bytes, many sharing long prefixes, some
// prefixes of others, arriving interleaved and unequally often: the listener's tallies are
// those of the store's own operations on the same types.
TEST(KOLVObjectInfoListenerTest, ManyTypesAreTalliedAsTheStoresOperationsTallyThem) {
  std::vector<std::string> types;
  for (int i = 0; i < 3000; ++i) {
    const std::string key = std::to_string(i);
    switch (i % 4) {
      case 0:
        types.push_back(key);
        break;
      case 1:
        types.push_back(std::string(static_cast<std::size_t>(i % 97), 'P') + key);
        break;
      case 2:
        types.push_back("PipingComponent.Valve.GateValve.Flanged." + key);
        break;
      default:
        // Here i % 100 takes the values 3, 7 and so on to 99, so the 750 entries give just 25
        // different texts, of 4 to 100 bytes. Equal texts lie at different addresses and, as i % 3
        // varies, are counted in all three maps.
        types.push_back(std::string(static_cast<std::size_t>(i % 100 + 1), 'x'));
        break;
    }
  }
  KOLVObjectInfoListener listener;
  KOLVObjectInfoData expected;
  for (int round = 0; round < 4; ++round) {
    // Even rounds run forward and odd rounds backward. Going back from 0 wraps the unsigned index
    // to its largest value, which fails the size test and ends the loop.
    for (std::size_t i = round % 2 == 0 ? 0 : types.size() - 1; i < types.size();
         i = round % 2 == 0 ? i + 1 : i - 1) {
      // Round 0 skips nothing and later rounds skip more. An index with i % 5 equal to 0 is used
      // once, 1 twice, 2 three times, 3 and 4 in all four rounds.
      if (static_cast<int>(i % 5) < round)
        continue;  // types seen less often than others
      const char* type = types[i].c_str();
      // The map depends on the index alone, so an index uses the same event in whichever rounds it
      // takes part. The expected store gets the matching direct operation in the same order.
      switch (i % 3) {
        case 0:
          KOLVSourceCreatedObjectInfoEvent::Fire(type);
          expected.IncrementCreateMap(Utf8(type));
          break;
        case 1:
          KOLVSourceRealObjectInfoEvent::Fire(type);
          expected.IncrementReadMap(Utf8(type));
          break;
        default:
          KOLVSourceDiscardedObjectInfoEvent::Fire(type);
          expected.IncrementDiscardMap(Utf8(type));
          break;
      }
    }
  }
  EXPECT_EQ(DumpStore(StoreOf(listener)), DumpStore(expected));
}

}  // namespace
