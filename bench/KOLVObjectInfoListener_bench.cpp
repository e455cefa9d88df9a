// Cost of one statistics event on the translator's hot path, against what it cannot be cheaper
// than and against what a host developer would write by hand:
//   TypedFire          typed created and read events through Fire into a listener
//   TypedStoreBaseline the same KOLVString built from UTF-8, counted on a store directly
//   UntypedFire        untyped created and read events through Fire
//   UntypedFireBusy    the same with four unrelated listeners also on the bus
//   HandWrittenMap     ++counts[std::string(text)] on a std::map
// Every iteration handles one object. The type texts are 64 distinct plant item types, each
// equally often, in one of two orders of arrival (the last part of a name):
//   random  shuffled over 16,384 objects, too long an order for a branch predictor to learn
//   runs    the same objects in runs of one type, 1 to 32 long, the runs shuffled, as a
//           translator meets them walking a pipe run or a steel frame
// Compare the figures of one run: TypedFire / TypedStoreBaseline and TypedFire /
// HandWrittenMap, each with the same arrivals.
//
// Then the matrix of type names,
// Matrix/<script>/<bytes>/<early|shared>/<types>/<arrivals>/<row>:
//   script   ascii, german (umlauts, 2-byte letters) or cjk (3-byte characters)
//   bytes    4, 8, 16, 24, 40 or 80 bytes of UTF-8 per name
//   early    names differ in their first bytes; shared: they share all but their last bytes
//   types    64 or 1024 distinct types, every one equally often
//   arrivals random or runs, as above
//   row      Fire (a typed created event into a listener), Store (IncrementCreateMap of the
//            KOLVString on a store directly) or Map (the hand-written std::map<std::string, ...>)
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

// The objects of one run of a benchmark: 16,384 of them, every type equally often.
constexpr int kObjects = 16384;

// The two orders of arrival: shuffled object by object, or in runs of one type.
enum class Arrivals { kRandom, kRuns };

const char* ArrivalsName(Arrivals arrivals) {
  return arrivals == Arrivals::kRandom ? "random" : "runs";
}

// The order in which objects of `types` arrive, each type kObjects / types.size() times,
// shuffled with a fixed seed so that every run and every row meets the same order.
std::vector<const char*> Order(const std::vector<const char*>& types, Arrivals arrivals) {
  std::mt19937 random(20261223);
  const int perType = kObjects / static_cast<int>(types.size());
  std::vector<std::vector<const char*>> runs;
  for (const char* type : types) {
    for (int left = perType; left > 0;) {
      const int length = arrivals == Arrivals::kRandom
                             ? 1
                             : std::min(left, std::uniform_int_distribution<int>(1, 32)(random));
      runs.emplace_back(static_cast<std::size_t>(length), type);
      left -= length;
    }
  }
  std::shuffle(runs.begin(), runs.end(), random);
  std::vector<const char*> order;
  for (const std::vector<const char*>& run : runs)
    order.insert(order.end(), run.begin(), run.end());
  return order;
}

// Handles every arrival once untimed (so that every type is known, as in a translation past
// its first objects), then one per iteration: `handle` gets the next type text and whether
// the object counts as created (else as read).
template <class Handle>
void ForEachArrival(benchmark::State& state, const std::vector<const char*>& order, Handle handle) {
  for (std::size_t i = 0; i < order.size(); ++i)
    handle(order[i], (i & 1) == 0);
  std::size_t next = 0;
  for (auto _ : state) {
    handle(order[next], (next & 1) == 0);
    if (++next == order.size())
      next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// The 64 plant types in each order of arrival.
const std::vector<const char*>& PlantTypes(Arrivals arrivals) {
  static const std::vector<const char*> orders[] = {
      Order({kTypes.begin(), kTypes.end()}, Arrivals::kRandom),
      Order({kTypes.begin(), kTypes.end()}, Arrivals::kRuns)};
  return orders[arrivals == Arrivals::kRandom ? 0 : 1];
}

void TypedFire(benchmark::State& state, Arrivals arrivals) {
  KOLVObjectInfoListener listener;
  ForEachArrival(state, PlantTypes(arrivals), [](const char* type, bool created) {
    if (created) {
      KOLVSourceCreatedObjectInfoEvent::Fire(type);
    } else {
      KOLVSourceRealObjectInfoEvent::Fire(type);
    }
  });
  KOLVObjectInfoData* data = nullptr;
  listener.GetObjectInfoData(data);
  if (data->GetSourceCreatedObjectGroupCount() != kTypes.size() ||
      data->GetSourceRealObjectGroupCount() != kTypes.size())
    state.SkipWithError("the listener did not count every type");
}

void TypedStoreBaseline(benchmark::State& state, Arrivals arrivals) {
  KOLVObjectInfoData data;
  ForEachArrival(state, PlantTypes(arrivals), [&data](const char* type, bool /*created*/) {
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
  ForEachArrival(state, PlantTypes(Arrivals::kRandom), fireUntyped);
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
  ForEachArrival(state, PlantTypes(Arrivals::kRandom), fireUntyped);
}

void HandWrittenMap(benchmark::State& state, Arrivals arrivals) {
  std::map<std::string, unsigned long long> counts;
  ForEachArrival(state, PlantTypes(arrivals),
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
  std::vector<const char*> order;
};

Cell MakeCell(const Script& script, std::size_t bytes, bool shared, int types, Arrivals arrivals) {
  Cell cell{Names(script, bytes, shared, types), {}};
  std::vector<const char*> texts;
  for (const std::string& name : cell.names)
    texts.push_back(name.c_str());
  cell.order = Order(texts, arrivals);
  return cell;
}

void MatrixFire(benchmark::State& state, const Cell* cell) {
  KOLVObjectInfoListener listener;
  ForEachArrival(state, cell->order, [](const char* type, bool /*created*/) {
    KOLVSourceCreatedObjectInfoEvent::Fire(type);
  });
  KOLVObjectInfoData* data = nullptr;
  listener.GetObjectInfoData(data);
  if (data->GetSourceCreatedObjectGroupCount() != cell->names.size())
    state.SkipWithError("the listener did not count every type");
}

void MatrixStore(benchmark::State& state, const Cell* cell) {
  KOLVObjectInfoData data;
  ForEachArrival(state, cell->order, [&data](const char* type, bool /*created*/) {
    data.IncrementCreateMap(KOLVString(type, "UTF-8"));
  });
  benchmark::DoNotOptimize(data.GetSourceCreatedObjectGroupCount());
}

void MatrixMap(benchmark::State& state, const Cell* cell) {
  std::map<std::string, unsigned long long> counts;
  ForEachArrival(state, cell->order,
                 [&counts](const char* type, bool /*created*/) { ++counts[std::string(type)]; });
  benchmark::DoNotOptimize(counts.size());
}

// Registers the pair in both orders of arrival, the rows of one order next to each other.
void RegisterPair() {
  for (const Arrivals arrivals : {Arrivals::kRandom, Arrivals::kRuns}) {
    const std::string order = std::string("/") + ArrivalsName(arrivals);
    benchmark::RegisterBenchmark(("TypedFire" + order).c_str(), TypedFire, arrivals);
    benchmark::RegisterBenchmark(("TypedStoreBaseline" + order).c_str(), TypedStoreBaseline,
                                 arrivals);
    benchmark::RegisterBenchmark(("HandWrittenMap" + order).c_str(), HandWrittenMap, arrivals);
  }
  benchmark::RegisterBenchmark("UntypedFire", UntypedFire);
  benchmark::RegisterBenchmark("UntypedFireBusy", UntypedFireBusy);
}

// Registers the three rows of every cell, the rows of one cell next to each other.
void RegisterMatrix() {
  static std::vector<std::unique_ptr<Cell>> cells;
  for (const Script& script : Scripts()) {
    for (const std::size_t bytes : {4, 8, 16, 24, 40, 80}) {
      for (const bool shared : {false, true}) {
        for (const int types : {64, 1024}) {
          for (const Arrivals arrivals : {Arrivals::kRandom, Arrivals::kRuns}) {
            cells.push_back(
                std::make_unique<Cell>(MakeCell(script, bytes, shared, types, arrivals)));
            const std::string name = std::string("Matrix/") + script.name + "/" +
                                     std::to_string(bytes) + (shared ? "/shared/" : "/early/") +
                                     std::to_string(types) + "/" + ArrivalsName(arrivals) + "/";
            const Cell* cell = cells.back().get();
            benchmark::RegisterBenchmark((name + "Fire").c_str(), MatrixFire, cell);
            benchmark::RegisterBenchmark((name + "Store").c_str(), MatrixStore, cell);
            benchmark::RegisterBenchmark((name + "Map").c_str(), MatrixMap, cell);
          }
        }
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterPair();
  RegisterMatrix();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
