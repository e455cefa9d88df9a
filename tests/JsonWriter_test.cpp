// JsonWriter against nlohmann's dump as the checker prints JSON (indented by two, bytes that
// are not UTF-8 replaced): the same bytes for empty and nested containers, every kind of
// scalar, and strings that must be escaped or repaired, both written from a tree and piece by
// piece.
#include "JsonWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace {

using Json = JsonWriter::Json;

std::string Dumped(const Json& value) {
  return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::string Written(const Json& value) {
  std::string text;
  JsonWriter(text).Value(value);
  return text;
}

struct TreeCase {
  const char* name;
  Json value;
};

void PrintTo(const TreeCase& c, std::ostream* os) {
  *os << c.name;
}

class JsonWriterTree : public testing::TestWithParam<TreeCase> {};

TEST_P(JsonWriterTree, WritesWhatDumpWrites) {
  const Json& value = GetParam().value;
  EXPECT_EQ(Written(value), Dumped(value));
}

// A string holding `text` byte for byte, NULs and all.
Json Bytes(const std::string& text) {
  return Json(text);
}

// `depth` arrays one in another, the innermost holding a member and a string: deeper than the
// writer's short indent.
Json Deep(int depth) {
  Json value = Json::array({Json{{"key", "value"}}, "text"});
  for (int i = 1; i < depth; ++i) {
    value = Json::array({value, i});
  }
  return value;
}

INSTANTIATE_TEST_SUITE_P(
    Values, JsonWriterTree,
    testing::Values(
        TreeCase{"EmptyArray", Json::array()}, TreeCase{"EmptyObject", Json::object()},
        TreeCase{"Null", Json()}, TreeCase{"True", true}, TreeCase{"False", false},
        TreeCase{"Zero", 0}, TreeCase{"Negative", -1},
        TreeCase{"LargestUnsigned", std::numeric_limits<std::uint64_t>::max()},
        TreeCase{"SmallestSigned", std::numeric_limits<std::int64_t>::min()},
        TreeCase{"Fraction", 1.5}, TreeCase{"Huge", 1e300}, TreeCase{"EmptyString", ""},
        TreeCase{"Plain", "Nozzle10001 = a, b"},
        TreeCase{"QuoteAndBackslash", "say \"C:\\dir\" / done"},
        TreeCase{"NamedControls", "\b\f\n\r\t"},
        TreeCase{"OtherControls", Bytes(std::string("\x01\x1f\x7f", 3) + std::string(1, '\0'))},
        TreeCase{"NonAscii",
                 "Gr\xc3\xbc\xc3\x9f"
                 "e \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"},
        TreeCase{"LoneContinuation", "a\x80z"}, TreeCase{"InvalidLead", "a\xff\xfez"},
        TreeCase{"TruncatedInside", "a\xe6\x97z"}, TreeCase{"TruncatedAtEnd", "a\xf0\x9f\x98"},
        TreeCase{"Overlong", "\xc0\xaf"}, TreeCase{"Surrogate", "\xed\xa0\x80"},
        TreeCase{"LeadBeforeAscii", "\xc3(\xc3\xa9"},
        TreeCase{"Nested", Json::parse(R"({"a": [], "b": {}, "c": [[], [{}], [1, [2, {"d": null}]]],
                                 "e": {"f": {"g": ["h", true, -3]}}})")},
        TreeCase{"KeysEscaped",
                 Json{{"tab\there", 1}, {"quote\"", Json::array()}, {"bad\xff", Json::object()}}},
        TreeCase{"ArrayOfEmpties", Json::array({Json::array(), Json::object(), ""})},
        TreeCase{"LongStrings", Json{{std::string(65, 'k'), std::string(65, 'v')},
                                     {std::string(64, 'k'), std::string(64, 'v')}}},
        TreeCase{"Deep", Deep(40)}),
    [](const testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

// The pieces a document is written with, against the tree of the same document: members
// after members, containers closed at each depth, numbers of each width, null for a count of
// 0, strings that need escaping as values and as keys.
TEST(JsonWriterPieces, WriteTheLayoutOfTheTree) {
  std::string text;
  JsonWriter out(text);
  out.BeginObject();
  out.Key("load").Number(-1);
  out.Key("line").NumberOrNull(0);
  out.Key("column").NumberOrNull(7);
  out.Key("hits").Number(std::numeric_limits<unsigned long long>::max());
  out.Key("rules").BeginObject();
  out.Key("S3DType").BeginArray();
  out.BeginObject();
  out.Key("key").String("Pipe\n\xff");
  out.Key("exclusions").BeginArray();
  out.BeginArray();
  out.EndArray();
  out.EndArray();
  out.EndObject();
  out.String("next");
  out.EndArray();
  out.Key("ComponentClass").BeginArray();
  out.EndArray();
  out.EndObject();
  out.Key("a\"key").Bool(false);
  out.Key("none").Null();
  out.EndObject();

  const Json tree = {
      {"load", -1},
      {"line", nullptr},
      {"column", 7},
      {"hits", std::numeric_limits<unsigned long long>::max()},
      {"rules",
       {{"S3DType",
         Json::array(
             {Json{{"key", "Pipe\n\xff"}, {"exclusions", Json::array({Json::array()})}}, "next"})},
        {"ComponentClass", Json::array()}}},
      {"a\"key", false},
      {"none", nullptr}};
  EXPECT_EQ(text, Dumped(tree));
}

// What is written goes after what the string held: a writer appends.
TEST(JsonWriterPieces, AppendsToTheString) {
  std::string text = "[";
  JsonWriter(text).String("x");
  EXPECT_EQ(text, "[\"x\"");
}

}  // namespace
