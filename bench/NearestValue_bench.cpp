// "Did you mean" for rules that match nothing: 400 keys against the 4,096 distinct values that
// a trial keeps of a map, each compared with every value by the full distance (as the checker
// did) against the index by length with the bounded distance (NearestValue, the index built
// in each iteration). Both find the same values; the ratio of their times is the gain.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "KOLVNearestName.h"
#include "NearestValue.h"

namespace {

constexpr std::size_t kValues = 4096;
constexpr std::size_t kKeys = 400;

// `count` strings of letters, of lengths from 8 to the longest compared, the same every run.
std::vector<std::string> Words(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> length(8, NearestValue::kLongestCompared);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::vector<std::string> words(count);
  for (std::string& word : words) {
    word.resize(length(random));
    for (char& c : word) {
      c = static_cast<char>(letter(random));
    }
  }
  return words;
}

const std::vector<std::string>& Values() {
  static const std::vector<std::string> values = Words(kValues, 1);
  return values;
}

const std::vector<std::string>& Keys() {
  static const std::vector<std::string> keys = Words(kKeys, 2);
  return keys;
}

void BM_EveryValueCompared(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& key : Keys()) {
      std::size_t best = key.size() / 3 + 1;
      const std::string* nearest = nullptr;
      for (const std::string& value : Values()) {
        const std::size_t distance = KOLVEditDistance(key, value);
        if (distance < best) {
          best = distance;
          nearest = &value;
        }
      }
      benchmark::DoNotOptimize(nearest);
    }
  }
}
BENCHMARK(BM_EveryValueCompared)->Unit(benchmark::kMillisecond);

void BM_IndexedByLength(benchmark::State& state) {
  const std::vector<std::string_view> values(Values().begin(), Values().end());
  for (auto _ : state) {
    const NearestValue index(values);
    for (const std::string& key : Keys()) {
      benchmark::DoNotOptimize(index.Find(key));
    }
  }
}
BENCHMARK(BM_IndexedByLength)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
