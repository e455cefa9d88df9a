// Cost of one statistics event on the translator's hot path, against what it cannot be cheaper
// than and against what a host developer would write by hand:
//   TypedFire          typed created and read events through Fire into a listener
//   TypedStoreBaseline the same KOLVString built from UTF-8, counted on a store directly
//   UntypedFire        untyped created and read events through Fire
//   UntypedFireBusy    the same with four unrelated listeners also on the bus
//   HandWrittenMap     ++counts[std::string(text)] on a std::map
// Every iteration handles one object. The type texts are 64 distinct plant item types, visited
// in a fixed shuffled order. Compare the figures of one run: TypedFire / TypedStoreBaseline and
// TypedFire / HandWrittenMap.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "KOLCEvent.h"
#include "KOLCEventBus.h"
#include "KOLCEventListener.h"
#include "KOLVObjectInfoData.h"
#include "KOLVObjectInfoListener.h"
#include "KOLVSourceCreatedObjectInfoEvent.h"
#include "KOLVSourceRealObjectInfoEvent.h"
#include "KOLVString.h"

namespace {

constexpr std::array<const char*, 64> kTypes = {
    "Pipe",       "Elbow",        "Tee",       "Flange",     "Valve",      "Nozzle",     "Pump",
    "Drum",       "Beam",         "Column",    "Grating",    "Handrail",   "Ladder",     "Support",
    "Anchor",     "HandWheel",    "Reducer",   "Cap",        "Gasket",     "Bolt",       "Olet",
    "Strainer",   "Filter",       "Tank",      "Vessel",     "Exchanger",  "Compressor", "Motor",
    "Slab",       "Wall",         "Stair",     "Platform",   "Brace",      "Footing",    "Plate",
    "Instrument", "ControlValve", "GateValve", "GlobeValve", "CheckValve", "BallValve",  "Trap",
    "Hanger",     "Guide",        "Shoe",      "Trunnion",   "Cable",      "CableTray",  "Duct",
    "Damper",     "Fan",          "Heater",    "Cooler",     "Reactor",    "Tower",      "Skid",
    "Frame",      "Lug",          "Clip",      "Insulation", "Coupling",   "Union",      "Plug",
    "Bend",
};

// The order in which objects arrive: every type equally often, shuffled with a fixed seed.
const std::vector<const char*>& Arrivals() {
  static const std::vector<const char*> arrivals = [] {
    std::vector<const char*> order;
    for (int round = 0; round < 16; ++round)
      order.insert(order.end(), kTypes.begin(), kTypes.end());
    std::shuffle(order.begin(), order.end(), std::mt19937(20261222));
    return order;
  }();
  return arrivals;
}

// Runs `handle` once per iteration with the next type text of the arrival order and whether
// the object counts as created (else as read).
template <class Handle>
void ForEachArrival(benchmark::State& state, Handle handle) {
  const std::vector<const char*>& arrivals = Arrivals();
  std::size_t next = 0;
  for (auto _ : state) {
    handle(arrivals[next], (next & 1) == 0);
    if (++next == arrivals.size())
      next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void TypedFire(benchmark::State& state) {
  KOLVObjectInfoListener listener;
  ForEachArrival(state, [](const char* type, bool created) {
    if (created) {
      KOLVSourceCreatedObjectInfoEvent::Fire(type);
    } else {
      KOLVSourceRealObjectInfoEvent::Fire(type);
    }
  });
  KOLVObjectInfoData* data = nullptr;
  listener.GetObjectInfoData(data);
  benchmark::DoNotOptimize(data->GetSourceCreatedObjectGroupCount());
}

void TypedStoreBaseline(benchmark::State& state) {
  KOLVObjectInfoData data;
  ForEachArrival(state, [&data](const char* type, bool /*created*/) {
    data.IncrementCreateMap(KOLVString(type, "UTF-8"));
  });
  benchmark::DoNotOptimize(data.GetSourceCreatedObjectGroupCount());
}

// One untyped created or read event.
const auto fireUntyped = [](const char* /*type*/, bool created) {
  if (created) {
    KOLVSourceCreatedObjectInfoEvent::Fire();
  } else {
    KOLVSourceRealObjectInfoEvent::Fire();
  }
};

void UntypedFire(benchmark::State& state) {
  KOLVObjectInfoListener listener;
  ForEachArrival(state, fireUntyped);
  int count = 0;
  KOLVObjectInfoData* data = nullptr;
  listener.GetObjectInfoData(data);
  data->GetSourceCreatedObjectCount(count);
  benchmark::DoNotOptimize(count);
}

// A listener of some other part of the host: it waits for warnings and ignores the rest.
class WarningCounter : public KOLCEventListener {
 public:
  WarningCounter() { KOLCEventBus::GetEventBus().AddListener(this); }
  WarningCounter(const WarningCounter&) = delete;
  WarningCounter& operator=(const WarningCounter&) = delete;
  ~WarningCounter() override { KOLCEventBus::GetEventBus().RemoveListener(this); }
  void HandleEvent(KOLCEvent& event) override {
    static char name[] = "KOLVWarningEvent";
    if (event.IsA(name))
      ++warnings_;
  }

 private:
  long warnings_ = 0;
};

void UntypedFireBusy(benchmark::State& state) {
  WarningCounter others[2];
  KOLVObjectInfoListener listener;
  WarningCounter moreOthers[2];
  ForEachArrival(state, fireUntyped);
}

void HandWrittenMap(benchmark::State& state) {
  std::map<std::string, unsigned long long> counts;
  ForEachArrival(state,
                 [&counts](const char* type, bool /*created*/) { ++counts[std::string(type)]; });
  benchmark::DoNotOptimize(counts.size());
}

}  // namespace

BENCHMARK(TypedFire);
BENCHMARK(TypedStoreBaseline);
BENCHMARK(UntypedFire);
BENCHMARK(UntypedFireBusy);
BENCHMARK(HandWrittenMap);

BENCHMARK_MAIN();
