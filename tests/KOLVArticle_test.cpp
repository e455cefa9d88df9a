// The article before a name: "an" where the name is spoken with a vowel first, "a" elsewhere,
// for the names that texts put after it (plant classes, key names, initialisms).
#include "KOLVArticle.h"

#include <string>

#include <gtest/gtest.h>

#include "CaseName.h"

namespace {

struct Row {
  const char* name;
  std::string word;
  std::string article;
};

class Article : public ::testing::TestWithParam<Row> {};

TEST_P(Article, IsTheOneTheNameIsSpokenWith) {
  const Row& row = GetParam();
  EXPECT_EQ(KOLVArticle(row.word), row.article) << row.word;
  EXPECT_EQ(KOLVWithArticle(row.word), row.article + " " + row.word);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Article, ::testing::Values(
    Row{"vowel", "Equipment", "an"},
    Row{"vowel in lower case", "element", "an"},
    Row{"vowel before a capital", "OffPageConnector", "an"},
    Row{"consonant", "Nozzle", "a"},
    Row{"key name", "ComponentClass", "a"},
    Row{"initialism of a vowel letter name", "S3DType", "an"},
    Row{"initialism of capitals", "XML", "an"},
    Row{"initialism of a consonant letter name", "PID", "a"},
    Row{"initialism spoken you", "UTF-8", "a"},
    Row{"u spoken as you", "UnitOperation", "a"},
    Row{"u spoken as a vowel", "Unknown", "an"},
    Row{"eu spoken as you", "EuropeanStandard", "a"},
    Row{"o spoken as won", "OneWayValve", "a"},
    Row{"silent h", "hour", "an"},
    Row{"spoken h", "HandWheel", "a"},
    Row{"eight", "8-bit", "an"},
    Row{"other digit", "3-way", "a"},
    Row{"one vowel letter", "A", "an"},
    Row{"one letter spoken you", "U", "a"},
    Row{"empty", "", "a"}),
    kolv_test::CaseNameOfRow());
// clang-format on

}  // namespace
