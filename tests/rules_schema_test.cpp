// The XML Schema of rules files (examples/Advanced_Merge.xsd) against the examples, with
// xmllint as an XML editor would validate them: the examples of the conventional shape pass
// it, and a misspelt element or attribute, and the shapes it rules out, fail it at their line,
// named.
#include <gtest/gtest.h>

#include <string>

#include "CaseName.h"
#include "ProgramRun.h"

namespace {

const std::string kExamples = KOLV_EXAMPLES_DIR;

struct SchemaCase {
  const char* name;
  const char* example;  // under examples/
  const char* refusal;  // a text of xmllint's report; nullptr: the file validates
};
void PrintTo(const SchemaCase& c, std::ostream* os) {
  *os << c.example;
}

class RulesSchema : public ::testing::TestWithParam<SchemaCase> {};

TEST_P(RulesSchema, ValidatesTheExample) {
  const SchemaCase& c = GetParam();
  const std::string file = kExamples + "/" + c.example;
  const kolv_test::ProgramRun run = kolv_test::RunProgram(
      XMLLINT, "--noout --nonet --schema " + kolv_test::Quote(kExamples + "/Advanced_Merge.xsd") +
                   " " + kolv_test::Quote(file));
  if (c.refusal == nullptr) {
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(file + " validates"), std::string::npos) << run.output;
  } else {
    EXPECT_EQ(run.status, 3) << run.output;  // xmllint's status for a validation error
    EXPECT_NE(run.output.find(file + ":" + c.refusal), std::string::npos) << run.output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, RulesSchema,
    ::testing::Values(
        SchemaCase{"sample home rules", "Filter/Advanced_Merge.xml", nullptr},
        SchemaCase{"duplicate key", "rules/duplicate_key.xml", nullptr},
        SchemaCase{"exclusion without a group", "rules/empty_exclusion.xml", nullptr},
        SchemaCase{"two selections", "rules/selection_count.xml",
                   "7: element Selection: Schemas validity error : Element 'Selection': This "
                   "element is not expected."},
        SchemaCase{"nested merge sets", "rules/nested_merge_set.xml",
                   "5: element MergeSet: Schemas validity error : Element 'MergeSet': This "
                   "element is not expected."},
        SchemaCase{"value over 127 characters", "rules/value_too_long.xml",
                   "8: element ItemAttribute: Schemas validity error : Element 'ItemAttribute', "
                   "attribute 'Value': [facet 'maxLength']"},
        SchemaCase{"unknown element", "rules/unknown_element.xml",
                   "7: element Selections: Schemas validity error : Element 'Selections': This "
                   "element is not expected."},
        SchemaCase{"unknown attribute", "rules/unknown_attribute.xml",
                   "6: element Operation: Schemas validity error : Element 'Operation', "
                   "attribute 'Acton': The attribute 'Acton' is not allowed."}),
    kolv_test::CaseNameOfRow());

}  // namespace
