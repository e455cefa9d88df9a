// The rule model: what a rule accepts for each operation, what it owns and destroys, and deep
// copies. Ownership faults (a double delete, a leak, a selector read after its rule is gone)
// are left to the address sanitizer, which CI runs over this suite.
#include "KOLVAdvMerge.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CaseName.h"
#include "KOLVAdvMergeSelection.h"
#include "KOLVString.h"
#include "RuleText.h"
#include "TestText.h"

namespace {

using kolv_test::RuleText;
using kolv_test::Utf8;

using Group = std::vector<const KOLVAdvMergeSelection*>;

const KOLVAdvMergeSelection* NewSelector(const std::string& name, const std::string& value) {
  return new KOLVAdvMergeSelection(Utf8(name), Utf8(value), KOLVAdvMergeSelection::ATTR_ITEM);
}

// A merge rule with two selectors and two groups, one of them holding a null entry.
std::unique_ptr<KOLVAdvMerge> FullMergeRule() {
  auto rule = std::make_unique<KOLVAdvMerge>(KOLVAdvMerge::OP_MERGE);
  EXPECT_TRUE(rule->AddSelector(NewSelector("S3DType", "Pipe")));
  EXPECT_TRUE(rule->AddSelector(NewSelector("Material", "CS150")));
  EXPECT_TRUE(rule->AddExclusion(new Group{NewSelector("S3DType", "Gasket")}));
  EXPECT_TRUE(rule->AddExclusion(new Group{nullptr, NewSelector("ComponentClass", "Bolt")}));
  return rule;
}

struct OperationRow {
  const char* name;
  KOLVAdvMerge::operation_t operation;
};

void PrintTo(const OperationRow& row, std::ostream* os) {
  *os << row.name;
}

const OperationRow kOperations[] = {{"none", KOLVAdvMerge::OP_NONE},
                                    {"collapse", KOLVAdvMerge::OP_COLLAPSE},
                                    {"discard", KOLVAdvMerge::OP_DISCARD},
                                    {"merge", KOLVAdvMerge::OP_MERGE}};

// Each test of this fixture runs once per operation.
class EachOperation : public ::testing::TestWithParam<OperationRow> {
 protected:
  const KOLVAdvMerge::operation_t operation = GetParam().operation;
};

TEST(KOLVAdvMergeSelection, HoldsAndCopiesItsStrings) {
  auto source = std::make_unique<KOLVAdvMergeSelection>(Utf8("S3DType"),
                                                        Utf8("Rohrst\xC3\xBC"
                                                             "ck"),
                                                        KOLVAdvMergeSelection::ATTR_SPECIAL);
  const KOLVAdvMergeSelection copy(*source);
  KOLVAdvMergeSelection assigned(Utf8("x"), Utf8("y"), KOLVAdvMergeSelection::ATTR_GENERIC);
  assigned = *source;
  source.reset();  // the copies own their strings
  const KOLVAdvMergeSelection* const copies[] = {&copy, &assigned};
  for (const KOLVAdvMergeSelection* selector : copies) {
    EXPECT_EQ(selector->GetAttrName(), Utf8("S3DType"));
    EXPECT_EQ(selector->GetAttrValue(), Utf8("Rohrst\xC3\xBC"
                                             "ck"));
  }
}

TEST_P(EachOperation, NewRuleIsEmptyAndKeepsItsOperation) {
  const KOLVAdvMerge rule(operation);
  EXPECT_EQ(rule.GetOperation(), operation);
  EXPECT_TRUE(rule.GetSelectors().empty());
  EXPECT_TRUE(rule.GetExclusion().empty());
}

// What each operation accepts: selectors unless OP_NONE, groups only for OP_MERGE, null never.
// A refused object stays the caller's.
TEST_P(EachOperation, AcceptsWhatItsOperationAllows) {
  KOLVAdvMerge rule(operation);
  EXPECT_FALSE(rule.AddSelector(nullptr));
  EXPECT_FALSE(rule.AddExclusion(nullptr));

  std::unique_ptr<const KOLVAdvMergeSelection> selector(NewSelector("S3DType", "Pipe"));
  const bool takesSelectors = operation != KOLVAdvMerge::OP_NONE;
  EXPECT_EQ(rule.AddSelector(selector.get()), takesSelectors);
  if (takesSelectors) {
    selector.release();
  }

  auto group = std::make_unique<Group>();  // an empty group counts as a group
  const bool takesGroups = operation == KOLVAdvMerge::OP_MERGE;
  EXPECT_EQ(rule.AddExclusion(group.get()), takesGroups);
  if (takesGroups) {
    group.release();
  }

  EXPECT_EQ(rule.GetSelectors().size(), takesSelectors ? 1u : 0u);
  EXPECT_EQ(rule.GetExclusion().size(), takesGroups ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(KOLVAdvMerge, EachOperation, ::testing::ValuesIn(kOperations),
                         kolv_test::CaseNameOfRow());

TEST(KOLVAdvMerge, KeepsEqualSelectorsInOrderOfAddition) {
  KOLVAdvMerge rule(KOLVAdvMerge::OP_COLLAPSE);
  const KOLVAdvMergeSelection* first = NewSelector("S3DType", "Pipe");
  const KOLVAdvMergeSelection* second = NewSelector("S3DType", "Pipe");
  ASSERT_TRUE(rule.AddSelector(first));
  ASSERT_TRUE(rule.AddSelector(second));
  EXPECT_EQ(rule.GetSelectors(), (Group{first, second}));
}

// The rule owns every selector and group handed to it, null entries of a group included;
// the sanitizer reports a leak or a double delete.
TEST(KOLVAdvMerge, DestroysWhatItOwns) {
  const auto rule = FullMergeRule();
  EXPECT_EQ(RuleText(*rule),
            "merge S3DType=Pipe Material=CS150; [S3DType=Gasket] [null ComponentClass=Bolt]");
}

TEST(KOLVAdvMerge, CopyIsDeepAndIndependent) {
  auto source = FullMergeRule();
  const std::string expected = RuleText(*source);
  const KOLVAdvMerge copy(*source);
  EXPECT_EQ(RuleText(copy), expected);
  EXPECT_NE(copy.GetSelectors()[0], source->GetSelectors()[0]);
  EXPECT_NE(copy.GetExclusion()[0], source->GetExclusion()[0]);
  EXPECT_NE((*copy.GetExclusion()[1])[1], (*source->GetExclusion()[1])[1]);
  source.reset();
  EXPECT_EQ(RuleText(copy), expected);
}

TEST(KOLVAdvMerge, AssignmentReplacesAndReleasesTheTargetsContent) {
  auto source = FullMergeRule();
  KOLVAdvMerge target(KOLVAdvMerge::OP_DISCARD);
  ASSERT_TRUE(target.AddSelector(NewSelector("ComponentClass", "Valve")));
  target = *source;  // the valve selector must be released (the sanitizer checks)
  const std::string expected = RuleText(*source);
  source.reset();
  EXPECT_EQ(RuleText(target), expected);

  KOLVAdvMerge& alias = target;
  target = alias;
  EXPECT_EQ(RuleText(target), expected);
}

}  // namespace
