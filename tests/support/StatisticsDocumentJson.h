// Test helper: the smallest statistics document of one model that xmplant-demo --json writes,
// as a JSON value for a test to change field by field: one merge rule filed under
// ComponentClass "Nozzle" that merged NZ-1 and kept NZ-2 out, and V-1 converted on its own.
#ifndef KOLV_TEST_STATISTICS_DOCUMENT_JSON_H
#define KOLV_TEST_STATISTICS_DOCUMENT_JSON_H

#include <nlohmann/json.hpp>

namespace kolv_test {

inline nlohmann::json StatisticsDocumentJson() {
  const auto tally = [](int total) {
    return nlohmann::json{
        {"total", total}, {"byType", nlohmann::json::object()}, {"withoutType", 0}};
  };
  nlohmann::json merged = tally(1);
  merged["byType"]["Nozzle"] = 1;
  return {
      {"stable",
       {{"translation", {{"fileExtensions", {".xml"}}, {"translationType", "XMpLant to 3D model"}}},
        {"sourceObjects",
         {{"read", tally(3)},
          {"created", tally(3)},
          {"discarded", tally(0)},
          {"merged", merged},
          {"collapsed", tally(0)}}},
        {"targetObjects", {{"products", 1}, {"productInstances", 3}, {"geometryObjects", 3}}},
        {"failures", nlohmann::json::array()},
        {"rules",
         {{{"line", 7},
           {"map", "ComponentClass"},
           {"key", "Nozzle"},
           {"operation", "merge"},
           {"hits", 1},
           {"firstIds", {"NZ-1"}},
           {"excluded", 1}}}},
        {"exclusions",
         {{{"line", 7},
           {"map", "ComponentClass"},
           {"key", "Nozzle"},
           {"group", 1},
           {"groupLine", 9},
           {"excluded", 1},
           {"firstIds", {"NZ-2"}}}}},
        {"items",
         {{"listed",
           {{{"id", "NZ-1"}, {"fate", "merged"}, {"map", "ComponentClass"}, {"key", "Nozzle"}},
            {{"id", "NZ-2"}, {"fate", "converted"}, {"map", "ComponentClass"}, {"key", "Nozzle"}},
            {{"id", "V-1"}, {"fate", "converted"}}}},
          {"notListed", 0}}}}},
      {"run",
       {{"sourceFile", "model.xml"},
        {"rulesFile", "rules.xml"},
        {"options", {{{"name", "AdvancedMerge"}, {"value", "on"}}}},
        {"startTimeNanoseconds", 12},
        {"totalTimeSeconds", 0.5}}}};
}

}  // namespace kolv_test

#endif
