// Heap use on the statistics path, counted exactly by a replaced global operator new (hence a
// program of its own): with a statistics listener on the bus, Fire of an untyped event, and a
// typed Fire of a type already in the store, whatever its length, allocate nothing in the
// library or in the host's bus; a new type allocates its map entry;
// and a listener whose construction fails on an allocation is not left on the bus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "CountingOperatorNew.h"
#include "KOLCEventBus.h"
#include "KOLVObjectInfoData.h"
#include "KOLVObjectInfoListener.h"
#include "KOLVSourceCreatedObjectInfoEvent.h"
#include "KOLVSourceDiscardedObjectInfoEvent.h"
#include "KOLVSourceRealObjectInfoEvent.h"
#include "KOLVTargetGeometryObjectInfoEvent.h"
#include "KOLVTargetProductInfoEvent.h"
#include "KOLVTargetProductInstanceInfoEvent.h"
#include "KOLVTranslationTimeEndEvent.h"
#include "KOLVTranslationTimeStartEvent.h"
#include "StoreDump.h"

namespace {

using kolv_test::DumpStore;

// The number of allocations `call` makes; with `failAt` >= 0 that allocation fails.
template <class Call>
long CountAllocations(Call call, long failAt = -1) {
  kolv_test::allocationCounter = kolv_test::AllocationCounter{true, 0, failAt, false};
  struct StopCounting {
    ~StopCounting() { kolv_test::allocationCounter.counting = false; }
  } stop;
  call();
  return kolv_test::allocationCounter.count;
}

// One Fire call with its arguments, named for the test list.
struct FireCase {
  const char* call;
  void (*fire)();
};

std::string NameOf(const ::testing::TestParamInfo<FireCase>& info) {
  return info.param.call;
}

// With a statistics listener on the bus, whose store is read afterwards to show that the
// events reached it.
class FireAllocationTest : public ::testing::TestWithParam<FireCase> {
 protected:
  KOLVObjectInfoData& Store() {
    KOLVObjectInfoData* data = nullptr;
    listener_.GetObjectInfoData(data);
    return *data;
  }

  // Whether the store differs from `before`: in what the dump shows, or in the total time,
  // which an end event measures anew each time but the dump rounds to microseconds.
  bool ChangedSince(KOLVObjectInfoData& before) {
    return DumpStore(Store()) != DumpStore(before) ||
           Store().GetTotalTranslationTime() != before.GetTotalTranslationTime();
  }

  KOLVObjectInfoListener listener_;
};

using UntypedFireAllocationTest = FireAllocationTest;

TEST_P(UntypedFireAllocationTest, AllocatesNothing) {
  EXPECT_EQ(CountAllocations(GetParam().fire), 0);
  EXPECT_EQ(CountAllocations(GetParam().fire), 0);  // also once everything has been used before
  KOLVObjectInfoData before(Store());
  GetParam().fire();
  EXPECT_TRUE(ChangedSince(before)) << "the event did not reach the listener";
}

INSTANTIATE_TEST_SUITE_P(
    EveryUntypedEvent, UntypedFireAllocationTest,
    ::testing::Values(
        FireCase{"Created", [] { KOLVSourceCreatedObjectInfoEvent::Fire(); }},
        FireCase{"CreatedNull", [] { KOLVSourceCreatedObjectInfoEvent::Fire(nullptr); }},
        FireCase{"CreatedEmpty", [] { KOLVSourceCreatedObjectInfoEvent::Fire(""); }},
        FireCase{"Real", [] { KOLVSourceRealObjectInfoEvent::Fire(); }},
        FireCase{"RealNull", [] { KOLVSourceRealObjectInfoEvent::Fire(nullptr); }},
        FireCase{"Discarded5", [] { KOLVSourceDiscardedObjectInfoEvent::Fire(5); }},
        FireCase{"DiscardedEmpty", [] { KOLVSourceDiscardedObjectInfoEvent::Fire(""); }},
        FireCase{"Geometry", [] { KOLVTargetGeometryObjectInfoEvent::Fire(); }},
        FireCase{"Product", [] { KOLVTargetProductInfoEvent::Fire(); }},
        FireCase{"Instance", [] { KOLVTargetProductInstanceInfoEvent::Fire(); }},
        FireCase{"Start", [] { KOLVTranslationTimeStartEvent::Fire(); }},
        FireCase{"End", [] { KOLVTranslationTimeEndEvent::Fire(); }}),
    NameOf);

// A type of exactly the string's inline size, all but its last bytes shared with another.
constexpr char kLongestInline[] = "PipingComponent.Valve.GateValve.Flanged.Clas300";
static_assert(sizeof kLongestInline - 1 == KOLVString::kInlineBytes, "exactly the inline size");

using KnownTypeFireAllocationTest = FireAllocationTest;

// Once the type is in the store, a typed Fire neither allocates the event's string, nor the
// copy the listener reads, nor anything in the store.
TEST_P(KnownTypeFireAllocationTest, AllocatesNothing) {
  GetParam().fire();  // enters the type
  KOLVObjectInfoData before(Store());
  EXPECT_EQ(CountAllocations(GetParam().fire), 0);
  EXPECT_TRUE(ChangedSince(before)) << "the event did not reach the listener";
}

INSTANTIATE_TEST_SUITE_P(
    TypesThatFitTheString, KnownTypeFireAllocationTest,
    ::testing::Values(
        FireCase{"CreatedShort", [] { KOLVSourceCreatedObjectInfoEvent::Fire("Pipe"); }},
        FireCase{"CreatedLongestInline",
                 [] { KOLVSourceCreatedObjectInfoEvent::Fire(kLongestInline); }},
        FireCase{"CreatedUmlauts",
                 [] {
                   KOLVSourceCreatedObjectInfoEvent::Fire(
                       "Rohrleitungsst\xC3\xBC"
                       "ck.\xC3\x9C"
                       "bergang");
                 }},
        FireCase{"CreatedCJK",
                 [] { KOLVSourceCreatedObjectInfoEvent::Fire("\xE9\x85\x8D\xE7\xAE\xA1"); }},
        FireCase{"RealLongestInline", [] { KOLVSourceRealObjectInfoEvent::Fire(kLongestInline); }},
        FireCase{"DiscardedLongestInline",
                 [] { KOLVSourceDiscardedObjectInfoEvent::Fire(kLongestInline); }}),
    NameOf);

// Longer than the string's inline storage, where a string of the type would take a heap block:
// Fire's event makes no string of a type the store knows.
constexpr char kPastInline[] = "PipingComponent.Valve.GateValve.Flanged.Class300.RaisedFace";
static_assert(sizeof kPastInline - 1 > KOLVString::kInlineBytes, "longer than the inline size");

INSTANTIATE_TEST_SUITE_P(
    TypesLongerThanTheString, KnownTypeFireAllocationTest,
    ::testing::Values(
        FireCase{"Created", [] { KOLVSourceCreatedObjectInfoEvent::Fire(kPastInline); }},
        FireCase{"Real", [] { KOLVSourceRealObjectInfoEvent::Fire(kPastInline); }},
        FireCase{"Discarded", [] { KOLVSourceDiscardedObjectInfoEvent::Fire(kPastInline); }}),
    NameOf);

TEST(NewTypeFireAllocationTest, IsCounted) {
  KOLVObjectInfoListener listener;
  // A type longer than the string's inline storage (shorter texts no longer use the heap at
  // all): the event's string and the new map entry.
  static const char kType[] = "a type text of some fifty bytes, past the inline size";
  static_assert(sizeof kType - 1 > KOLVString::kInlineBytes, "longer than the inline size");
  EXPECT_GE(CountAllocations([] { KOLVSourceCreatedObjectInfoEvent::Fire(kType); }), 2);
  // A new type that fits the string: the map entry alone.
  EXPECT_EQ(CountAllocations([] { KOLVSourceCreatedObjectInfoEvent::Fire("Valve"); }), 1);
}

TEST(ListenerAllocationTest, WhoseConstructionFailsIsNotLeftOnTheBus) {
  alignas(KOLVObjectInfoListener) unsigned char storage[sizeof(KOLVObjectInfoListener)];
  auto* address = reinterpret_cast<KOLVObjectInfoListener*>(storage);
  const KOLCEventListener* asListener = address;
  // Fails the first allocation, then the second, ... until a construction gets through.
  long failures = 0;
  for (long failAt = 0;; ++failAt) {
    SCOPED_TRACE("allocation #" + std::to_string(failAt) + " fails");
    try {
      CountAllocations([&] { new (storage) KOLVObjectInfoListener(); }, failAt);
    } catch (const std::bad_alloc&) {
      ++failures;
      EXPECT_FALSE(KOLCEventBus::GetEventBus().HasListener(asListener));
      KOLVTargetProductInfoEvent::Fire();  // would reach the dead listener if it were added
      continue;
    }
    EXPECT_TRUE(KOLCEventBus::GetEventBus().HasListener(asListener));
    address->~KOLVObjectInfoListener();
    break;
  }
  EXPECT_GE(failures, 1) << "the store allocation was never made to fail";
}

}  // namespace
