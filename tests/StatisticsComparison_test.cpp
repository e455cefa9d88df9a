// Two runs compared as a reviewer reads them: a line for each rule that came or went, the
// figures and classes old -> new, and the items whose fate changed, grouped and capped; the
// same changes, uncapped, in the JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "StatisticsComparison.h"
#include "StatisticsDocument.h"
#include "StatisticsDocumentJson.h"

namespace {

using Json = nlohmann::json;

StatisticsDocument Read(const Json& document) {
  return StatisticsDocument::FromText(document.dump());
}

// The sample document with `change` made to it.
Json Changed(const std::function<void(Json&)>& change) {
  Json document = kolv_test::StatisticsDocumentJson();
  change(document);
  return document;
}

// The items of a document: `count` merged by the Nozzle rule, IDs N-0, N-1, ...
Json MergedItems(std::size_t count, const char* fate = "merged") {
  Json items = Json::array();
  for (std::size_t i = 0; i < count; ++i) {
    Json item = {{"id", "N-" + std::to_string(i)}, {"fate", fate}};
    if (std::string(fate) == "merged") {
      item["map"] = "ComponentClass";
      item["key"] = "Nozzle";
    }
    items.push_back(item);
  }
  return items;
}

std::vector<std::string> LinesOf(const Json& before, const Json& after) {
  return StatisticsComparison(Read(before), Read(after)).Lines();
}

TEST(StatisticsComparisonTest, SameFiguresGiveNoChange) {
  const StatisticsComparison same(Read(kolv_test::StatisticsDocumentJson()),
                                  Read(kolv_test::StatisticsDocumentJson()));
  EXPECT_EQ(same.Count(), 0u);
  EXPECT_TRUE(same.Lines().empty());
}

// The rule dropped: one line for it, the figures it moved, and its items by their old fate.
TEST(StatisticsComparisonTest, DroppedRuleIsOneLineAndItsItemsAreNamed) {
  const Json before = kolv_test::StatisticsDocumentJson();
  const Json after = Changed([](Json& d) {
    d["stable"]["rules"] = Json::array();
    d["stable"]["exclusions"] = Json::array();
    d["stable"]["sourceObjects"]["merged"] = {
        {"total", 0}, {"byType", Json::object()}, {"withoutType", 0}};
    d["stable"]["targetObjects"]["productInstances"] = 3;
    for (Json& item : d["stable"]["items"]["listed"]) {
      item = {{"id", item["id"]}, {"fate", "converted"}};
    }
  });
  EXPECT_EQ(LinesOf(before, after),
            (std::vector<std::string>{
                "rule gone: ComponentClass \"Nozzle\" (was merge: 1 hits, 1 excluded)",
                "merged total: 1 -> 0",
                "class Nozzle: merged 1 -> 0",
                "1 item merged by ComponentClass \"Nozzle\" -> converted: NZ-1",
                "1 item converted, kept out by ComponentClass \"Nozzle\" -> converted: NZ-2",
            }));
  EXPECT_EQ(LinesOf(after, before)[0],
            "new rule: ComponentClass \"Nozzle\" (merge: 1 hits, 1 excluded)");
}

TEST(StatisticsComparisonTest, RuleThatActsOtherwiseIsOneLine) {
  const Json after = Changed([](Json& d) {
    d["stable"]["rules"][0]["operation"] = "collapse";
    d["stable"]["rules"][0]["hits"] = 2;
  });
  EXPECT_EQ(
      LinesOf(kolv_test::StatisticsDocumentJson(), after),
      std::vector<std::string>{"rule ComponentClass \"Nozzle\": merge -> collapse, hits 1 -> 2"});
}

// Each group names its first kIdsShown IDs and counts the rest; groups past kLinesShown are
// counted in one line.
TEST(StatisticsComparisonTest, ItemsAreGroupedAndCapped) {
  const std::size_t many = StatisticsComparison::kIdsShown + 5;
  const Json before = Changed([&](Json& d) { d["stable"]["items"]["listed"] = MergedItems(many); });
  const Json after =
      Changed([&](Json& d) { d["stable"]["items"]["listed"] = MergedItems(many, "discarded"); });
  const std::vector<std::string> lines = LinesOf(before, after);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(
      lines[0].rfind("15 items merged by ComponentClass \"Nozzle\" -> discarded: N-0, N-1, ", 0),
      0u)
      << lines[0];
  EXPECT_NE(lines[0].find(", N-9 and 5 more"), std::string::npos) << lines[0];

  // One group per old fate: distinct rules make distinct groups.
  const std::size_t groups = StatisticsComparison::kLinesShown + 3;
  Json items = Json::array();
  for (std::size_t i = 0; i < groups; ++i) {
    items.push_back({{"id", "X-" + std::to_string(i)},
                     {"fate", "discarded"},
                     {"map", "S3DType"},
                     {"key", "K" + std::to_string(i)}});
  }
  const Json scattered = Changed([&](Json& d) { d["stable"]["items"]["listed"] = items; });
  const Json converted = Changed([&](Json& d) {
    for (Json& item : items) {
      item = {{"id", item["id"]}, {"fate", "converted"}};
    }
    d["stable"]["items"]["listed"] = items;
  });
  const StatisticsComparison comparison(Read(scattered), Read(converted));
  const std::vector<std::string> capped = comparison.Lines();
  ASSERT_EQ(capped.size(), StatisticsComparison::kLinesShown + 1);
  EXPECT_EQ(capped.back(), "... and 3 more groups of items");
  EXPECT_EQ(comparison.ToJson()["parts"][0]["items"].size(), groups);  // the JSON holds all
  EXPECT_EQ(comparison.Count(), groups);
}

// An ID that a model holds twice is matched first with first; an item only one whole list
// holds is not in the other model.
TEST(StatisticsComparisonTest, ItemsAreMatchedInTheirOrder) {
  const Json before = Changed([](Json& d) {
    d["stable"]["items"]["listed"] = {{{"id", "A"}, {"fate", "converted"}},
                                      {{"id", "A"}, {"fate", "failed"}},
                                      {{"id", "B"}, {"fate", "converted"}}};
  });
  const Json after = Changed([](Json& d) {
    d["stable"]["items"]["listed"] = {{{"id", "A"}, {"fate", "converted"}},
                                      {{"id", "A"}, {"fate", "converted"}},
                                      {{"id", "C"}, {"fate", "converted"}}};
  });
  EXPECT_EQ(LinesOf(before, after), (std::vector<std::string>{
                                        "1 item failed -> converted: A",
                                        "1 item not in the model -> converted: C",
                                        "1 item converted -> not in the model: B",
                                    }));
}

// Where a list was cut, or a document lists no items, the lines say so instead of guessing.
TEST(StatisticsComparisonTest, ItemsNotListedAreNotJudged) {
  const Json whole = kolv_test::StatisticsDocumentJson();
  const Json cut = Changed([](Json& d) {
    d["stable"]["items"]["listed"].erase(1);
    d["stable"]["items"]["notListed"] = 1;
  });
  EXPECT_EQ(
      LinesOf(whole, cut),
      std::vector<std::string>{"items: only the items listed in both documents are compared"});
  const Json older = Changed([](Json& d) { d["stable"].erase("items"); });
  EXPECT_EQ(LinesOf(older, whole),
            std::vector<std::string>{"items: the earlier document lists no items: the items whose "
                                     "fate changed are not known"});
}

TEST(StatisticsComparisonTest, FailuresAndFiguresAreEachALine) {
  const Json after = Changed([](Json& d) {
    d["stable"]["failures"] = {{{"pid", "X-1"}, {"reason", "no ComponentClass"}}};
    d["stable"]["sourceObjects"]["read"]["total"] = -2;
    d["stable"]["sourceObjects"]["read"]["byType"]["Pipe"] = 4;
    d["stable"]["sourceObjects"]["created"]["byType"]["Pipe"] = 3;
  });
  const StatisticsComparison comparison(Read(kolv_test::StatisticsDocumentJson()), Read(after));
  EXPECT_EQ(comparison.Lines(), (std::vector<std::string>{
                                    "read total: 3 -> -2",
                                    "class Pipe: read 0 -> 4, created 0 -> 3",
                                    "new failure: X-1 (no ComponentClass)",
                                }));
  const Json json = comparison.ToJson();
  EXPECT_EQ(json["changes"], 4);
  EXPECT_EQ(json["parts"][0]["figures"][0],
            Json({{"figure", "read total"}, {"before", 3}, {"after", -2}}));
  EXPECT_EQ(json["parts"][0]["classes"][1],
            Json({{"type", "Pipe"}, {"tally", "created"}, {"before", 0}, {"after", 3}}));
}

TEST(StatisticsComparisonTest, PlantAndOneModelCannotBeCompared) {
  const Json model = kolv_test::StatisticsDocumentJson();
  const Json plant = {
      {"models", Json::array()},
      {"plant",
       {{"models", 0}, {"translated", 0}, {"stable", model["stable"]}, {"run", model["run"]}}}};
  EXPECT_THROW(StatisticsComparison(Read(model), Read(plant)), std::runtime_error);
}

}  // namespace
