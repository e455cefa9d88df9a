// Heap use on the statistics path, counted exactly by a replaced global operator new (hence a
// program of its own): Fire of an untyped event allocates nothing in the library or in the
// host's bus, with a statistics listener on the bus; and a listener whose construction fails
// on an allocation is not left on the bus.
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

namespace {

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

TEST(FireAllocationTest, UntypedFireAllocatesNothing) {
  struct Case {
    const char* call;
    void (*fire)();
  };
  const Case kCases[] = {
      {"Created()", [] { KOLVSourceCreatedObjectInfoEvent::Fire(); }},
      {"Created(null)", [] { KOLVSourceCreatedObjectInfoEvent::Fire(nullptr); }},
      {"Created(\"\")", [] { KOLVSourceCreatedObjectInfoEvent::Fire(""); }},
      {"Real()", [] { KOLVSourceRealObjectInfoEvent::Fire(); }},
      {"Real(null)", [] { KOLVSourceRealObjectInfoEvent::Fire(nullptr); }},
      {"Discarded(5)", [] { KOLVSourceDiscardedObjectInfoEvent::Fire(5); }},
      {"Discarded(\"\")", [] { KOLVSourceDiscardedObjectInfoEvent::Fire(""); }},
      {"Geometry", [] { KOLVTargetGeometryObjectInfoEvent::Fire(); }},
      {"Product", [] { KOLVTargetProductInfoEvent::Fire(); }},
      {"Instance", [] { KOLVTargetProductInstanceInfoEvent::Fire(); }},
      {"Start", [] { KOLVTranslationTimeStartEvent::Fire(); }},
      {"End", [] { KOLVTranslationTimeEndEvent::Fire(); }},
  };
  KOLVObjectInfoListener listener;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(CountAllocations(c.fire), 0);
    EXPECT_EQ(CountAllocations(c.fire), 0);  // also once everything has been used before
  }
  int geometry = 0;
  KOLVObjectInfoData* data = nullptr;
  listener.GetObjectInfoData(data);
  data->GetTargetGeometryObjectCount(geometry);
  EXPECT_EQ(geometry, 2) << "the events did not reach the listener";
}

TEST(FireAllocationTest, TypedFireOfANewTypeIsCounted) {
  KOLVObjectInfoListener listener;
  // A type too long for any short-string buffer: the event's string and the new map entry.
  EXPECT_GE(CountAllocations(
                [] { KOLVSourceCreatedObjectInfoEvent::Fire("a type text of some forty bytes"); }),
            2);
}

TEST(FireAllocationTest, ListenerWhoseConstructionFailsIsNotLeftOnTheBus) {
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
