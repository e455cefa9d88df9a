// What became of each item of one model, as the --json document lists it for a comparison of
// two runs: the ID, the fate and the deciding rule of the first kListed items in the model's
// order, and how many came after them. Owns copies of the texts; one thread at a time.
#ifndef KOLV_TOOLS_ITEM_FATES_H
#define KOLV_TOOLS_ITEM_FATES_H

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

#include "RuleTrial.h"

class ItemFates {
 public:
  static constexpr std::size_t kListed = 10000;  // items listed of a model

  // Counts the item with `id` that `decision` decided; the first kListed are kept.
  void Add(const std::string& id, const RuleTrial::Decision& decision);

  // {"listed": [{"id", "fate", "map", "key"}...], "notListed": N}; "map" and "key" name the
  // rule that decided, when one did.
  nlohmann::ordered_json ToJson() const;

 private:
  struct Entry {
    std::string id;
    RuleTrial::Fate fate = RuleTrial::Fate::kConverted;
    bool ruled = false;  // a rule decided: the two below name it
    hostrules::MapKind map = hostrules::MapKind::S3DType;
    std::string key;
  };
  std::vector<Entry> listed_;
  unsigned long long notListed_ = 0;
};

#endif
