// Which model files the well-formedness scanner may read: those whose root element comes with
// no document type declaration before it, in any encoding the files use.
#include <gtest/gtest.h>

#include <string>

#include "ModelPrologue.h"

namespace {

// `text` as UTF-16LE with a byte order mark.
std::string Utf16(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  for (const char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

TEST(ModelPrologue, RootWithoutDoctypeIsToldFromEverythingElse) {
  const struct {
    const char* name;
    std::string start;
    bool withoutDoctype;
  } cases[] = {
      {"bare root", "<PlantModel>", true},
      {"declaration and comments",
       "<?xml version=\"1.0\"?>\n<!-- a <Fake> element -->\n<?pi data?>\n  <PlantModel ID=\"1\">",
       true},
      {"utf-8 mark", "\xEF\xBB\xBF<PlantModel/>", true},
      {"utf-16", Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><PlantModel/>"), true},
      {"non-ascii root name", "<\xC3\x84nlage/>", true},
      {"doctype", "<?xml version=\"1.0\"?><!DOCTYPE PlantModel><PlantModel/>", false},
      {"doctype after a comment", "<!-- x --><!DOCTYPE PlantModel [<!ENTITY a \"b\">]><P/>", false},
      {"utf-16 doctype", Utf16("<!DOCTYPE PlantModel><PlantModel/>"), false},
      {"cut in the declaration", "<?xml version=\"1.0\"", false},
      {"cut in a comment", "<?xml version=\"1.0\"?><!-- a long comment", false},
      {"nothing", "", false},
      {"text before the root", "junk<PlantModel/>", false},
      {"cdata before the root", "<![CDATA[x]]><PlantModel/>", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ModelPrologue::RootWithoutDoctype(c.start), c.withoutDoctype) << c.name;
  }
}

}  // namespace
