// The model reader: the items it hands out with the attributes asked for, the same whichever
// scanner reads the file (a document type declaration's defaults still arrive), and what it
// refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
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
    try {
      Items(c.model);
      ADD_FAILURE() << "read";
    } catch (const PlantModelReader::NotAModel& error) {
      EXPECT_TRUE(c.notAModel) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    } catch (const PlantModelReader::Error& error) {
      EXPECT_FALSE(c.notAModel) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
  }
}

}  // namespace
