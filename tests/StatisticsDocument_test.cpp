// The reader of a statistics document as --compare reads the earlier run's: what it keeps of
// a document of the demo's shape, and the document it refuses, each with the field named.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "CaseName.h"
#include "StatisticsDocument.h"
#include "StatisticsDocumentJson.h"

namespace {

using Json = nlohmann::json;
using kolv_test::StatisticsDocumentJson;

// `levels` arrays inside each other, as text.
std::string Nested(std::size_t levels) {
  // The innermost pair of brackets is an empty array, so the text is valid JSON for one level or
  // more: two levels give [[]]. With zero levels it is empty and does not parse.
  return std::string(levels, '[') + std::string(levels, ']');
}

// The text of the sample document with `change` made to it.
std::string Changed(const std::function<void(Json&)>& change) {
  Json document = StatisticsDocumentJson();
  // The change works on a local copy, so one case's edits never reach another's document.
  change(document);
  return document.dump();
}

// The sample document with one rule that did nothing, of `cause`, as the demo lists it.
std::string WithIdleRule(const std::string& cause, const char* without = nullptr) {
  return Changed([&](Json& d) {
    // Only the cause varies between callers. The code stays "duplicate-key", so a refusal that
    // names the cause comes from that field alone.
    Json rule = {{"line", 30},
                 {"cause", cause},
                 {"code", "duplicate-key"},
                 {"map", ""},
                 {"key", ""},
                 {"operation", ""},
                 {"byLine", 0},
                 {"reason", "S3DType \"Grating\" is filed already by the rule at line 4"}};
    // A null name keeps the rule whole; otherwise the named field is taken out after the rule is
    // built, so the other fields stay valid.
    if (without != nullptr) {
      rule.erase(without);
    }
    // Json::array makes the one-element list explicit; a plain braced list around a single Json
    // value can be taken for a copy of that value.
    d["stable"]["idleRules"] = Json::array({rule});
  });
}

// The sample document as a plant's: one model translated, one not, and the sums.
Json Plant() {
  const Json model = StatisticsDocumentJson();
  Json translated = model;
  translated["path"] = "a.xml";
  // The translated model carries its own "stable" and "run" beside its path, the failed one only a
  // path and an error. With a single translated model the plant's sums equal that model's figures,
  // so they are copied from it.
  return {{"models", {translated, {{"path", "b.xml"}, {"error", "cannot be read: gone"}}}},
          {"plant",
           {{"models", 2}, {"translated", 1}, {"stable", model["stable"]}, {"run", model["run"]}}}};
}

TEST(StatisticsDocumentTest, KeepsTheFiguresOfOneModel) {
  const StatisticsDocument document = StatisticsDocument::FromText(StatisticsDocumentJson().dump());
  EXPECT_FALSE(document.plant);
  const StatisticsDocument::Figures& figures = document.sums;
  // Totals and class counts share one order of tallies: index 0 is read, 2 discarded and 3 merged.
  // Text() gives the integer as decimal digits.
  EXPECT_EQ(figures.totals[0].Text(), "3");
  // The ASSERT ends the test when the class is missing; at() below would throw instead.
  ASSERT_EQ(figures.byClass.count("Nozzle"), 1u);
  EXPECT_EQ(figures.byClass.at("Nozzle").counts[3].Text(), "1");  // merged
  EXPECT_EQ(figures.byClass.at("Nozzle").counts[0].Text(), "0");  // read lacks it
  EXPECT_EQ(figures.targets[1].Text(), "3");
  // A rule is filed under its map, a space and its key in quotes, and the refusal of a rule filed
  // twice names it in the same form.
  ASSERT_EQ(figures.rules.count("ComponentClass \"Nozzle\""), 1u);
  const StatisticsDocument::Rule& rule = figures.rules.at("ComponentClass \"Nozzle\"");
  EXPECT_EQ(rule.operation, "merge");
  EXPECT_EQ(rule.hits.Text(), "1");
  EXPECT_EQ(rule.excluded.Text(), "1");
  ASSERT_TRUE(figures.itemsListed);
  ASSERT_EQ(figures.items.size(), 3u);
  EXPECT_EQ(figures.items[0].id, "NZ-1");
  EXPECT_EQ(figures.items[0].fate, "merged");
  // An item names its rule by the same text that keys figures.rules, so the rule can be looked up
  // from the item.
  EXPECT_EQ(figures.items[0].rule, "ComponentClass \"Nozzle\"");
  // An item that names no rule has an empty text here.
  EXPECT_EQ(figures.items[2].rule, "");
}

TEST(StatisticsDocumentTest, KeepsEachModelOfAPlantByItsPath) {
  const StatisticsDocument document = StatisticsDocument::FromText(Plant().dump());
  EXPECT_TRUE(document.plant);
  ASSERT_EQ(document.models.size(), 2u);
  EXPECT_EQ(document.models[0].path, "a.xml");
  // The figures are optional, so their presence must be asserted before the -> below; reading
  // through an empty optional is undefined.
  ASSERT_TRUE(document.models[0].figures.has_value());
  EXPECT_EQ(document.models[0].figures->items.size(), 3u);
  EXPECT_EQ(document.models[1].path, "b.xml");
  // A model that could not be translated keeps its place and path in the list, only without
  // figures.
  EXPECT_FALSE(document.models[1].figures.has_value());
  EXPECT_EQ(document.sums.rules.size(), 1u);
}

// Totals may be negative and counts as large as 2^64 - 1: both kept exactly.
TEST(StatisticsDocumentTest, KeepsEveryIntegerExactly) {
  // No single 64-bit integer type holds both limits, and a double would round the larger one, so
  // the results are compared as text.
  const StatisticsDocument document = StatisticsDocument::FromText(Changed([](Json& d) {
    d["stable"]["sourceObjects"]["discarded"]["total"] = std::numeric_limits<std::int64_t>::min();
    d["stable"]["sourceObjects"]["read"]["total"] = std::numeric_limits<std::uint64_t>::max();
  }));
  EXPECT_EQ(document.sums.totals[2].Text(), "-9223372036854775808");
  EXPECT_EQ(document.sums.totals[0].Text(), "18446744073709551615");
}

// A document of an earlier version, without the items, and one with fields the demo does not
// write (a later version's, nested deep within the bound) are read.
TEST(StatisticsDocumentTest, ReadsDocumentsWithoutTheItemsOrWithMoreFields) {
  const StatisticsDocument older =
      StatisticsDocument::FromText(Changed([](Json& d) { d["stable"].erase("items"); }));
  // The flag tells a document without an item list from one whose list is empty; the size of items
  // alone cannot.
  EXPECT_FALSE(older.sums.itemsListed);
  EXPECT_TRUE(older.sums.items.empty());
  const StatisticsDocument later = StatisticsDocument::FromText(Changed([](Json& d) {
    // The root object and "stable" already take two levels, so the deepest array lies at level
    // kMaxDepth - 1, just inside the bound.
    d["stable"]["later"] = Json::parse(Nested(StatisticsDocument::kMaxDepth - 3));
    d["run"]["host"] = {{"name", 3}};
  }));
  EXPECT_EQ(later.sums.rules.size(), 1u);
  // The rules that did nothing, which the sample (as an older document) lacks, are read too.
  EXPECT_EQ(StatisticsDocument::FromText(WithIdleRule("duplicate")).sums.rules.size(), 1u);
}

// A key that reads like a path ("stable.items" at the top, before any "stable") is a field
// the demo does not write, not the field it spells.
TEST(StatisticsDocumentTest, TakesAKeyThatReadsLikeAPathForAnUnknownField) {
  const std::string document = StatisticsDocumentJson().dump();
  // The odd keys are spliced in as text so that they come before "stable". The new text brings its
  // own opening brace and ends in a comma, and substr(1) drops the document's brace.
  const StatisticsDocument read = StatisticsDocument::FromText(
      "{\"stable.items\": {\"notListed\": 9}, \"models[]\": 1, \"stable.rules[]\": []," +
      document.substr(1));
  const StatisticsDocument plain = StatisticsDocument::FromText(document);
  // Were the first key taken for the path it spells, the count would come from its 9 and not from
  // the sample.
  EXPECT_EQ(read.sums.itemsNotListed, plain.sums.itemsNotListed);
  EXPECT_EQ(read.sums.rules.size(), plain.sums.rules.size());
  EXPECT_TRUE(read.models.empty());
}

struct RefusedCase {
  std::string name;
  std::string text;
  std::string message;  // what the refusal says, whole
};

// GoogleTest finds this overload by the argument's type and prints the row's name in place of the
// struct's raw bytes.
void PrintTo(const RefusedCase& row, std::ostream* out) {
  *out << row.name;
}

class StatisticsDocumentRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(StatisticsDocumentRefusedTest, SaysWhatIsWrong) {
  // The message has to be compared whole, so the exception is caught here. FAIL covers a document
  // that is read after all, and an exception of another type escapes and fails the test too.
  try {
    StatisticsDocument::FromText(GetParam().text);
    FAIL() << "read";
  } catch (const StatisticsDocument::Refused& refused) {
    EXPECT_EQ(refused.what(), GetParam().message);
  }
}

// Refusals of parsed JSON with the wrong content start with this; those for excess depth and for
// broken syntax have wordings of their own.
const std::string kNotOurs = "is not a statistics document of xmplant-demo: ";

// Row names such as "nested deep" contain spaces, which GoogleTest does not accept in test names,
// so CaseNameOfRow supplies the names.
INSTANTIATE_TEST_SUITE_P(
    StatisticsDocument, StatisticsDocumentRefusedTest,
    ::testing::Values(
        RefusedCase{"nested deep", "{\"stable\": {\"x\": " + Nested(100000) + "}}",
                    "is nested deeper than 32 levels, which no statistics document is"},
        RefusedCase{"nested deep in objects",
                    [] {
                      // Every opened object is closed again and the innermost holds 1, so the text
                      // is well formed and depth is the only ground for refusal.
                      std::string text;
                      for (int i = 0; i < 100000; ++i) {
                        text += "{\"a\":";
                      }
                      return text + "1" + std::string(100000, '}');
                    }(),
                    "is nested deeper than 32 levels, which no statistics document is"},
        RefusedCase{"an array", "[1]", kNotOurs + "the document is an array, not an object"},
        RefusedCase{"another document", R"({"name": "package", "version": "1.0"})",
                    kNotOurs + "the document has neither \"stable\" nor \"models\" and \"plant\""},
        RefusedCase{"no run", Changed([](Json& d) { d.erase("run"); }),
                    kNotOurs + "the document has no field \"run\""},
        RefusedCase{"one model and a plant",
                    Changed([](Json& d) { d["plant"] = Plant()["plant"]; }),
                    kNotOurs + "the document has both the fields of one model and those of a "
                               "plant"},
        RefusedCase{"a tally without total",
                    Changed([](Json& d) { d["stable"]["sourceObjects"]["merged"].erase("total"); }),
                    kNotOurs + "stable.sourceObjects.merged has no field \"total\""},
        RefusedCase{"no target objects",
                    Changed([](Json& d) { d["stable"].erase("targetObjects"); }),
                    kNotOurs + "stable has no field \"targetObjects\""},
        RefusedCase{"a count as text",
                    Changed([](Json& d) { d["stable"]["rules"][0]["hits"] = "1"; }),
                    kNotOurs + "stable.rules[0].hits is a string, not an integer"},
        RefusedCase{"a tally of a type as a fraction", Changed([](Json& d) {
                      d["stable"]["sourceObjects"]["read"]["byType"]["P"] = 1.5;
                    }),
                    kNotOurs + "stable.sourceObjects.read.byType.P is a number, not an integer"},
        RefusedCase{"a rule in an unknown map",
                    Changed([](Json& d) { d["stable"]["rules"][0]["map"] = "Tag"; }),
                    kNotOurs + "stable.rules[0].map is \"Tag\", which the demo never writes"},
        RefusedCase{"a rule filed twice", Changed([](Json& d) {
                      // The copy of rule 0 lands at index 1, and the refusal blames that later
                      // entry, not the first.
                      d["stable"]["rules"].push_back(d["stable"]["rules"][0]);
                    }),
                    kNotOurs + "stable.rules[1] is a second rule filed under ComponentClass "
                               "\"Nozzle\""},
        RefusedCase{"a rule that did nothing of an unknown cause", WithIdleRule("unused"),
                    kNotOurs + "stable.idleRules[0].cause is \"unused\", which the demo never "
                               "writes"},
        RefusedCase{"a rule that did nothing without its reason",
                    WithIdleRule("duplicate", "reason"),
                    kNotOurs + "stable.idleRules[0] has no field \"reason\""},
        RefusedCase{"an unknown fate",
                    Changed([](Json& d) { d["stable"]["items"]["listed"][2]["fate"] = "lost"; }),
                    kNotOurs + "stable.items.listed[2].fate is \"lost\", which the demo never "
                               "writes"},
        RefusedCase{"an item's rule without its key",
                    Changed([](Json& d) { d["stable"]["items"]["listed"][0].erase("key"); }),
                    kNotOurs + "stable.items.listed[0] has a map without a key, or a key without "
                               "a map"},
        RefusedCase{"a type twice",
                    [] {
                      // A Json object cannot hold a key twice, so the duplicate is written into
                      // the text. dump() adds no spaces and sorts the keys, so the first empty
                      // byType found is that of "collapsed", the tally the message names.
                      std::string text = StatisticsDocumentJson().dump();
                      const std::string empty = "\"byType\":{}";
                      return text.replace(text.find(empty), empty.size(),
                                          "\"byType\":{\"P\":1,\"P\":2}");
                    }(),
                    kNotOurs + "stable.sourceObjects.collapsed.byType has the type \"P\" twice"},
        RefusedCase{"a plant's model without figures or error",
                    [] {
                      // Model 0 has no "error" to excuse the missing figures, whereas model 1 has
                      // one and is accepted without "stable".
                      Json plant = Plant();
                      plant["models"][0].erase("stable");
                      return plant.dump();
                    }(),
                    kNotOurs + "models[0] has no field \"stable\""},
        RefusedCase{"cut short", "{\"stable\": ",
                    "is not JSON: [json.exception.parse_error.101] parse error at line 1, column "
                    "12: syntax error while parsing value - unexpected end of input; expected "
                    "'[', '{', or a literal"}),
    kolv_test::CaseNameOfRow());

// A field given twice is refused by name, not taken for the last of its values.
TEST(StatisticsDocumentTest, RefusesAFieldGivenTwice) {
  std::string text = StatisticsDocumentJson().dump();
  const std::string field = "\"translationType\":";
  // The extra field goes in front of the real one, giving
  // "translationType":"again","translationType": and then the sample's value. Parsing this into a
  // Json object first would keep just one of the two, so the edit is made on the text.
  text.insert(text.find(field), field + "\"again\",");
  try {
    StatisticsDocument::FromText(text);
    FAIL() << "read";
  } catch (const StatisticsDocument::Refused& refused) {
    EXPECT_EQ(std::string(refused.what()),
              kNotOurs + "stable.translation has the field \"translationType\" twice");
  }
}

}  // namespace
