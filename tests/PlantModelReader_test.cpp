// The model reader: the items it hands out with the attributes asked for, the same whichever
// scanner reads the file (a document type declaration's defaults still arrive), and what it
// refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "PlantModelReader.h"
#include "TestEnvironment.h"

namespace {

class PlantModelReaderTest : public ::testing::Test {
 protected:
  // Reads `model` (its bytes) and returns each item as "element ID=.. name=value ... |
  // generic name=value ...".
  std::vector<std::string> Items(const std::string& model,
                                 const PlantModelReader::Names* copied = nullptr) {
    const std::string path = (scratch_.path() / "model.xml").string();
    std::ofstream(path, std::ios::binary) << model;
    std::vector<std::string> items;
    PlantModelReader::Read(
        path,
        [&items](const PlantItem& item) {
          std::string text = item.element;
          for (const auto& [name, value] : item.attributes) {
            text += " " + name + "=" + value;
          }
          text += " |";
          for (const auto& [name, value] : item.generic) {
            text += " " + name + "=" + value;
          }
          items.push_back(text);
        },
        copied);
    return items;
  }

  // Why the reader refuses `model`, and whether as no plant model; a failure when it reads it.
  std::pair<std::string, bool> Refusal(const std::string& model) {
    try {
      Items(model);
    } catch (const PlantModelReader::NotAModel& error) {
      return {error.what(), true};
    } catch (const PlantModelReader::Error& error) {
      return {error.what(), false};
    }
    ADD_FAILURE() << "read";
    return {};
  }

  // A model beyond a bound, and what the reason says of it.
  struct Beyond {
    const char* name;
    std::string model;
    const char* reason;
  };
  void ExpectRefused(const std::vector<Beyond>& cases) {
    for (const Beyond& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string reason = Refusal(c.model).first;
      EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
  }

  kolv_test::TemporaryDirectory scratch_{"model-reader"};
};

const char kModel[] =
    "<PlantModel>\n"
    "  <Equipment ID=\"E-1\" ComponentClass=\"Vessel\" Tag=\"V-1\">\n"
    "    <GenericAttributes><GenericAttribute Name=\"Service\" Value=\"Water\"/>"
    "<GenericAttribute Name=\"Grade\" Value=\"A\"/></GenericAttributes>\n"
    "    <Nozzle ID=\"N-1\" ComponentClass=\"Nozzle\"><GenericAttribute Name=\"Grade\" "
    "Value=\"B\"/></Nozzle>\n"
    "  </Equipment>\n"
    "</PlantModel>\n";

TEST_F(PlantModelReaderTest, HandsOutEachItemWhenItEndsWithEveryAttribute) {
  EXPECT_EQ(Items(kModel), (std::vector<std::string>{
                               "Nozzle ID=N-1 ComponentClass=Nozzle | Grade=B",
                               "Equipment ID=E-1 ComponentClass=Vessel Tag=V-1 | Service=Water "
                               "Grade=A"}));
}

TEST_F(PlantModelReaderTest, CopiesOnlyTheAttributesAskedFor) {
  const PlantModelReader::Names copied = {"ComponentClass", "Grade", "ID"};
  EXPECT_EQ(Items(kModel, &copied),
            (std::vector<std::string>{"Nozzle ID=N-1 ComponentClass=Nozzle | Grade=B",
                                      "Equipment ID=E-1 ComponentClass=Vessel | Grade=A"}));
}

// A model in memory is read as its file is, refusals included.
// The names not copied are counted, each as often as the items carry it, whether or not the
// item before had it at the same place; those copied are not.
TEST_F(PlantModelReaderTest, CountsTheNamesItDoesNotCopy) {
  const std::string model =
      "<PlantModel><Equipment ID=\"E\" ComponentClass=\"Vessel\" Tag=\"T\">"
      "<GenericAttribute Name=\"Service\" Value=\"S\"/>"
      "<GenericAttribute Name=\"Pressure\" Value=\"1\"/>"
      "<Nozzle ID=\"N\" ComponentClass=\"Nozzle\" Size=\"2\" Tag=\"U\">"
      "<GenericAttributes><GenericAttribute Name=\"Pressure\" Value=\"2\"/>"
      "</GenericAttributes></Nozzle></Equipment>"
      "<Equipment ID=\"F\" ComponentClass=\"Vessel\" Tag=\"V\">"
      "<GenericAttribute Name=\"Service\" Value=\"S\"/></Equipment></PlantModel>";
  const PlantModelReader::Names copied = {"ID", "ComponentClass", "Service"};
  PlantModelReader::Uncopied uncopied;
  std::vector<std::string> ids;
  PlantModelReader::ReadBytes(
      model, "memory", [&ids](const PlantItem& item) { ids.push_back(item.Attribute("ID")); },
      &copied, &uncopied);
  EXPECT_EQ(ids, (std::vector<std::string>{"N", "E", "F"}));
  using Counts = std::map<std::string, unsigned long long>;
  EXPECT_EQ(uncopied.own, (Counts{{"Size", 1}, {"Tag", 3}}));
  EXPECT_EQ(uncopied.generic, (Counts{{"Pressure", 2}}));
}

TEST_F(PlantModelReaderTest, ReadsBytesInMemoryAsAFile) {
  std::vector<std::string> items;
  PlantModelReader::ReadBytes(kModel, "memory", [&items](const PlantItem& item) {
    items.push_back(item.element + " " + item.Attribute("ID"));
  });
  EXPECT_EQ(items, (std::vector<std::string>{"Nozzle N-1", "Equipment E-1"}));
  const std::string padded = std::string(kModel) + '\0';
  try {
    PlantModelReader::ReadBytes(padded, "memory", [](const PlantItem&) {});
    ADD_FAILURE() << "read";
  } catch (const PlantModelReader::Error& error) {
    EXPECT_EQ(error.what(), Refusal(padded).first);
  }
}

// A document type declaration's attribute defaults and entities are the document's: such a
// file is read by the full scanner, which takes them.
TEST_F(PlantModelReaderTest, DoctypeDefaultsAndEntitiesArrive) {
  EXPECT_EQ(Items("<?xml version=\"1.0\"?>\n<!DOCTYPE PlantModel [\n"
                  "  <!ATTLIST Equipment S3DType CDATA \"Tank\">\n"
                  "  <!ENTITY vessel \"Vessel\">\n]>\n"
                  "<PlantModel><Equipment ID=\"E-1\" ComponentClass=\"&vessel;\"/></PlantModel>"),
            std::vector<std::string>{"Equipment ID=E-1 ComponentClass=Vessel S3DType=Tank |"});
}

TEST_F(PlantModelReaderTest, RefusesWhatIsNoPlantModelOrCannotBeRead) {
  const struct {
    const char* name;
    std::string model;
    bool notAModel;
    const char* reason;
  } cases[] = {
      {"other root", "<MergeSet><Merge ComponentClass=\"X\"/></MergeSet>", true,
       "its root element is MergeSet, not PlantModel"},
      {"no item", "<PlantModel><Equipment ID=\"E\"/></PlantModel>", true, "it holds no plant item"},
      {"other root after a doctype", "<!DOCTYPE Rules><Rules/>", true,
       "its root element is Rules, not PlantModel"},
      {"truncated", "<PlantModel><Equipment ID=\"E\" ComponentClass=\"V\">", false, "line 1"},
      {"undeclared entity", "<PlantModel><E ID=\"&x;\" ComponentClass=\"V\"/></PlantModel>", false,
       "line 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [reason, notAModel] = Refusal(c.model);
    EXPECT_EQ(notAModel, c.notAModel) << reason;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

// A model with an internal subset that declares `entity` as `length` characters of "x", then
// `body` inside its root.
std::string WithEntity(std::size_t length, const std::string& body) {
  return "<!DOCTYPE PlantModel [<!ENTITY big \"" + std::string(length, 'x') +
         "\">]>\n<PlantModel>" + body + "</PlantModel>";
}

std::string Repeated(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) {
    out += text;
  }
  return out;
}

// Entities may make some text, never more than the bound, in content or in attribute values;
// one value that would grow past the block bound is stopped while the parser gathers it.
TEST_F(PlantModelReaderTest, RefusesEntityTextBeyondItsBound) {
  const std::string item = "<E ID=\"E-1\" ComponentClass=\"V\"/>";
  ExpectRefused({
      {"content", WithEntity(100000, item + Repeated("<T>&big;</T>", 50)),
       "more than 4194304 characters of text"},
      {"references in each of many values",
       WithEntity(100000, Repeated("<E ID=\"&big;\" ComponentClass=\"V\"/>", 50)),
       "more than 4194304 characters of text"},
      {"references in one value",
       WithEntity(100000, "<E ID=\"" + Repeated("&big;", 45) + "\" ComponentClass=\"V\"/>"),
       "more than 4194304 characters of text"},
      {"one value larger than a block",
       WithEntity(1000000, "<E ID=\"" + Repeated("&big;", 40) + "\" ComponentClass=\"V\"/>"),
       "a block of more than 32 MiB"},
      {"entities nested in attribute values inside an entity",
       "<!DOCTYPE PlantModel [<!ENTITY big \"" + std::string(100000, 'x') +
           "\"><!ENTITY tag \"<E ID='" + Repeated("&big;", 50) +
           "' ComponentClass='V'/>\">]><PlantModel>&tag;</PlantModel>",
       "more than 4194304 characters of text"},
  });
}

// The bound counts what entities make, not the model's own text: values that the file
// writes, several times the bound all told, and entities used within it are read.
TEST_F(PlantModelReaderTest, ReadsOwnTextAndEntitiesWithinTheBound) {
  const std::string value(1000, 'v');
  const std::string own = Repeated("<E ID=\"" + value + "\" ComponentClass=\"V\"/>", 10000);
  EXPECT_EQ(Items(WithEntity(10, own)).size(), 10000u);
  const std::vector<std::string> used =
      Items(WithEntity(100000, Repeated("<E ID=\"&big;\" ComponentClass=\"V\">&big;</E>", 20)));
  ASSERT_EQ(used.size(), 20u);
  EXPECT_EQ(used[0], "E ID=" + std::string(100000, 'x') + " ComponentClass=V |");
}

// `depth` elements nested in each other, the root outermost, with an item innermost.
std::string Nested(std::size_t depth) {
  return Repeated("<PlantModel>", depth - 1) + "<E ID=\"E-1\" ComponentClass=\"V\"/>" +
         Repeated("</PlantModel>", depth - 1);
}

// What the parser would gather whole before the reader sees it is refused while it grows: a
// model's nesting, one value or comment, each by the bound that the message names.
TEST_F(PlantModelReaderTest, RefusesWhatTheParserGathersBeyondItsBounds) {
  const std::string item = "<E ID=\"E-1\" ComponentClass=\"V\"/>";
  ExpectRefused({
      {"nesting", Nested(10001), "nest more than 10000 deep"},
      {"one attribute value",
       "<PlantModel><E ID=\"" + std::string(40u << 20, 'x') +
           "\" ComponentClass=\"V\"/></PlantModel>",
       "a block of more than 32 MiB"},
      {"one comment",
       "<PlantModel>" + item + "<!--" + std::string(40u << 20, 'x') + "--></PlantModel>",
       "a block of more than 32 MiB"},
  });
  EXPECT_EQ(Items(Nested(10000)).size(), 1u);
}

// The model's text in UTF-16LE, after a byte order mark.
std::string Utf16(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (const char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// Bytes that the parser would pass over without a word are refused by what they are; the same
// models without them are read.
TEST_F(PlantModelReaderTest, RefusesBytesTheParserPassesOver) {
  const std::string model = "<PlantModel><E ID=\"E-1\" ComponentClass=\"V\"/></PlantModel>\n";
  ExpectRefused({
      {"NUL and garbage after the root", model + std::string(1, '\0') + "garbage<<",
       "a NUL byte (no character of XML) at byte 58"},
      {"NUL padding", model + std::string(3, '\0'), "a NUL byte (no character of XML) at byte 58"},
      {"cut UTF-8 sequence at the end", model + "\xE2\x82", "ends inside a UTF-8 sequence"},
      {"cut UTF-8 sequence after more than is read ahead",
       model + "<!--" + std::string(100000, 'c') + "-->\xF0\x9F\x98",
       "ends inside a UTF-8 sequence"},
      {"UTF-16 of an odd length", Utf16(model) + "x", "ends in half a character"},
      {"U+0000 after the root in UTF-16", Utf16(model) + std::string(2, '\0') + Utf16("<!---->"),
       "the character U+0000 at byte 118"},
  });
  const std::string utf8 =
      "<PlantModel><E ID=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\" "
      "ComponentClass=\"V\"/></PlantModel>";
  EXPECT_EQ(Items(utf8), std::vector<std::string>{
                             "E ID=\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 ComponentClass=V |"});
  EXPECT_EQ(Items(Utf16(model)), std::vector<std::string>{"E ID=E-1 ComponentClass=V |"});
}

}  // namespace
