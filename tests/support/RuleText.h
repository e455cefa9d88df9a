// Test helper: a rule as text, the way the host can read it back through the rule's getters,
// so that a test compares whole rules in one expectation. Built on the tools' own texts of
// operations and selectors (tools/HostRules.h), so that tests and tools name them alike.
#ifndef KOLV_TESTS_SUPPORT_RULE_TEXT_H
#define KOLV_TESTS_SUPPORT_RULE_TEXT_H

#include <string>
#include <vector>

#include "KOLVAdvMerge.h"
#include "KOLVAdvMergeSelection.h"

namespace kolv_test {

// "S3DType=Pipe ComponentClass=Pipe": the selectors in order, a null entry as "null".
std::string SelectorsText(const std::vector<const KOLVAdvMergeSelection*>& selectors);

// "merge S3DType=Pipe; [S3DType=Gasket] [ComponentClass=Bolt]": the operation, the selectors,
// and after ";" each exclusion group in brackets (no ";" for a rule without groups).
std::string RuleText(const KOLVAdvMerge& rule);

}  // namespace kolv_test

#endif
