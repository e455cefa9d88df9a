// The model reader over arbitrary bytes in memory: every model is read or refused with a
// message, never anything else thrown, within the reader's bounds of time and memory (the run's
// per-input timeout and memory limit). Every item handed out has a ComponentClass, and reading
// only some attributes hands out the same items as reading every one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "PlantModelReader.h"

namespace {

// The items of `bytes` ("element ID", in the order handed out) and the reason it was refused,
// empty when it was read.
std::vector<std::string> ItemsOf(std::string_view bytes, const PlantModelReader::Names* copied,
                                 std::string& refusal) {
  std::vector<std::string> items;
  try {
    PlantModelReader::ReadBytes(
        bytes, "model",
        [&items](const PlantItem& item) {
          kolv_fuzz::Check(std::any_of(item.attributes.begin(), item.attributes.end(),
                                       [](const auto& a) { return a.first == "ComponentClass"; }));
          items.push_back(item.element + " " + item.Attribute("ID"));
        },
        copied);
  } catch (const PlantModelReader::Error& error) {
    refusal = error.what();
    kolv_fuzz::Check(!refusal.empty());
  }
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string all;
  const std::vector<std::string> items = ItemsOf(bytes, nullptr, all);
  const PlantModelReader::Names copied = {"ComponentClass", "ID"};
  std::string some;
  kolv_fuzz::Check(ItemsOf(bytes, &copied, some) == items);
  kolv_fuzz::Check(some == all);
  return 0;
}
