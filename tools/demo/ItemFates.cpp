/*
 * Keeps the fates of the first kListed items and only counts the later ones, so the list stops
 * growing on a large model while the JSON still tells how many it leaves out.
 */
#include "ItemFates.h"

void ItemFates::Add(const std::string& id, const RuleTrial::Decision& decision) {
  if (listed_.size() == kListed) {
    ++notListed_;
    return;
  }
  Entry entry{id, decision.fate, decision.effect != nullptr, hostrules::MapKind::S3DType, {}};
  // Without an effect `ruled` stays false, and ToJson then leaves out the map and key.
  if (decision.effect != nullptr) {
    entry.map = decision.effect->map;
    entry.key = decision.effect->key;
  }
  listed_.push_back(std::move(entry));
}

nlohmann::ordered_json ItemFates::ToJson() const {
  nlohmann::ordered_json listed = nlohmann::ordered_json::array();
  for (const Entry& entry : listed_) {
    nlohmann::ordered_json item = {{"id", entry.id}, {"fate", RuleTrial::FateName(entry.fate)}};
    if (entry.ruled) {
      item["map"] = hostrules::MapName(entry.map);
      item["key"] = entry.key;
    }
    listed.push_back(std::move(item));
  }
  return {{"listed", listed}, {"notListed", notListed_}};
}
