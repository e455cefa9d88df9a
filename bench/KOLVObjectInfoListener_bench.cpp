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
//
// Then the matrix of type names, Matrix/<script>/<bytes>/<early|shared>/<types>/<row>:
//   script  ascii, german (umlauts, 2-byte letters) or cjk (3-byte characters)
//   bytes   4, 8, 16, 24, 40 or 80 bytes of UTF-8 per name
//   early   names differ in their first bytes; shared: they share all but their last bytes
//   types   64 or 1024 distinct types, every one equally often, in a fixed shuffled order
//   row     Fire (a typed created event into a listener), Store (IncrementCreateMap of the
//           KOLVString on a store directly) or Map (the hand-written std::map<std::string, ...>)
// Every type is in the tally before timing starts, as in a translation past its first objects.
// Compare Fire / Map within one run; bench/matrix_ratios.py prints that table from the JSON
// output.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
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

// ---- The matrix of type names ----

// One writing system: the symbols that tell names apart, and a text that fills the rest.
struct Script {
  const char* name;
  std::vector<std::string> symbols;  // the key of a name is its index in this base
  int keySymbols;                    // symbols per key: enough for 1,024 distinct keys
  std::string filler;                // whole characters of it, then '_' up to the length
};

// The UTF-8 of code point `cp` (below U+10000).
std::string Utf8Of(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::vector<std::string> CodePointRange(char32_t first, int count) {
  std::vector<std::string> symbols;
  for (int i = 0; i < count; ++i)
    symbols.push_back(Utf8Of(first + static_cast<char32_t>(i)));
  return symbols;
}

const std::vector<Script>& Scripts() {
  static const std::vector<Script> scripts = [] {
    std::vector<std::string> ascii;
    for (const char c :
         std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))
      ascii.emplace_back(1, c);
    return std::vector<Script>{
        {"ascii", ascii, 2,
         "PipingComponent.Valve.GateValve.Flanged.Class300.RaisedFace.CarbonSteel.Body.Bonnet."},
        {"german", CodePointRange(0xE0, 32), 2,  // à to ÿ, with ä, ö and ü
         "Rohrleitungsteil.Absperrarmatur.Übergangsstück.Größe.Kühlwasserrücklauf.Flanschmaß."},
        {"cjk", CodePointRange(0x4E00, 1024), 1,
         "配管部品.弁.仕切弁.フランジ付き.圧力クラス.炭素鋼.冷却水系統.熱交換器.配管支持具."},
    };
  }();
  return scripts;
}

// Whole characters of `text` that fit in `bytes`, then '_' up to exactly `bytes`.
std::string Fill(const std::string& text, std::size_t bytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    std::size_t next = end + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
      ++next;
    if (next > bytes)
      break;
    end = next;
  }
  return text.substr(0, end) + std::string(bytes - end, '_');
}

// `count` distinct names of exactly `bytes` bytes: the key in front, or at the very end.
std::vector<std::string> Names(const Script& script, std::size_t bytes, bool shared, int count) {
  std::vector<std::string> names;
  const auto base = static_cast<int>(script.symbols.size());
  for (int index = 0; index < count; ++index) {
    std::string key;
    for (int i = 0, rest = index; i < script.keySymbols; ++i, rest /= base)
      key = script.symbols[static_cast<std::size_t>(rest % base)] + key;
    const std::string filler = Fill(script.filler, bytes - key.size());
    names.push_back(shared ? filler + key : key + filler);
  }
  return names;
}

// One cell of the matrix: its names, and the order in which objects of them arrive.
struct Cell {
  std::vector<std::string> names;
  std::vector<const char*> arrivals;
};

Cell MakeCell(const Script& script, std::size_t bytes, bool shared, int types) {
  Cell cell{Names(script, bytes, shared, types), {}};
  for (int round = 0; round < 16384 / types; ++round) {
    for (const std::string& name : cell.names)
      cell.arrivals.push_back(name.c_str());
  }
  std::shuffle(cell.arrivals.begin(), cell.arrivals.end(), std::mt19937(20261223));
  return cell;
}

// Handles every arrival once untimed (so that every type is known), then one per iteration.
template <class Handle>
void RunCell(benchmark::State& state, const Cell& cell, Handle handle) {
  for (const char* type : cell.arrivals)
    handle(type);
  std::size_t next = 0;
  for (auto _ : state) {
    handle(cell.arrivals[next]);
    if (++next == cell.arrivals.size())
      next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void MatrixFire(benchmark::State& state, const Cell* cell) {
  KOLVObjectInfoListener listener;
  RunCell(state, *cell, [](const char* type) { KOLVSourceCreatedObjectInfoEvent::Fire(type); });
  KOLVObjectInfoData* data = nullptr;
  listener.GetObjectInfoData(data);
  if (data->GetSourceCreatedObjectGroupCount() != cell->names.size())
    state.SkipWithError("the listener did not count every type");
}

void MatrixStore(benchmark::State& state, const Cell* cell) {
  KOLVObjectInfoData data;
  RunCell(state, *cell,
          [&data](const char* type) { data.IncrementCreateMap(KOLVString(type, "UTF-8")); });
  benchmark::DoNotOptimize(data.GetSourceCreatedObjectGroupCount());
}

void MatrixMap(benchmark::State& state, const Cell* cell) {
  std::map<std::string, unsigned long long> counts;
  RunCell(state, *cell, [&counts](const char* type) { ++counts[std::string(type)]; });
  benchmark::DoNotOptimize(counts.size());
}

// Registers the three rows of every cell, the rows of one cell next to each other.
void RegisterMatrix() {
  static std::vector<std::unique_ptr<Cell>> cells;
  for (const Script& script : Scripts()) {
    for (const std::size_t bytes : {4, 8, 16, 24, 40, 80}) {
      for (const bool shared : {false, true}) {
        for (const int types : {64, 1024}) {
          cells.push_back(std::make_unique<Cell>(MakeCell(script, bytes, shared, types)));
          const std::string name = std::string("Matrix/") + script.name + "/" +
                                   std::to_string(bytes) + (shared ? "/shared/" : "/early/") +
                                   std::to_string(types) + "/";
          const Cell* cell = cells.back().get();
          benchmark::RegisterBenchmark((name + "Fire").c_str(), MatrixFire, cell);
          benchmark::RegisterBenchmark((name + "Store").c_str(), MatrixStore, cell);
          benchmark::RegisterBenchmark((name + "Map").c_str(), MatrixMap, cell);
        }
      }
    }
  }
}

}  // namespace

BENCHMARK(TypedFire);
BENCHMARK(TypedStoreBaseline);
BENCHMARK(UntypedFire);
BENCHMARK(UntypedFireBusy);
BENCHMARK(HandWrittenMap);

int main(int argc, char** argv) {
  RegisterMatrix();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
