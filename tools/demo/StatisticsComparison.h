// Two runs of the demo compared: what changed between the stable parts of two --json
// documents (the tallies by type, the target objects, the failures and each rule's effect),
// never the paths and times that change from run to run. Pure functions over the documents.
#ifndef KOLV_TOOLS_STATISTICS_COMPARISON_H
#define KOLV_TOOLS_STATISTICS_COMPARISON_H

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class StatisticsComparison {
 public:
  // The changes from `before` to `after`, one printable line each, in the order of the
  // document: tallies by type, target objects, failures, then rules by map and key. Empty
  // when nothing changed. Throws std::invalid_argument when a document has no stable part.
  // Two documents of a plant (models[] and plant) compare the plant's sums, each change
  // marked "plant: ", then each model by its path, each change marked with the path; a
  // document of a plant and one of a single model cannot be compared.
  static std::vector<std::string> Changes(const nlohmann::json& before,
                                          const nlohmann::json& after);
};

#endif
