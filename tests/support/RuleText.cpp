/*
 * Composes a rule's text from the operation's name, its selectors and its exclusion groups; the
 * rule's own selectors and each group's go through the same list function.
 */
#include "RuleText.h"

#include "HostRules.h"

namespace kolv_test {

std::string SelectorsText(const std::vector<const KOLVAdvMergeSelection*>& selectors) {
  std::string text;
  for (const KOLVAdvMergeSelection* selector : selectors) {
    text += text.empty() ? "" : " ";
    if (selector == nullptr) {
      text += "null";
      continue;
    }
    const auto [name, value] = hostrules::SelectorOf(*selector);
    text += name + "=" + value;
  }
  return text;
}

std::string RuleText(const KOLVAdvMerge& rule) {
  std::string text = hostrules::OperationName(rule.GetOperation());
  const std::string selectors = SelectorsText(rule.GetSelectors());
  // Without selectors no blank is added, so the operation stands alone.
  text += selectors.empty() ? "" : " " + selectors;
  const auto groups = rule.GetExclusion();
  if (!groups.empty()) {
    text += ";";
    for (const auto* group : groups) {
      // A null group prints as "[]", just like an empty one.
      text += " [" + (group != nullptr ? SelectorsText(*group) : std::string()) + "]";
    }
  }
  return text;
}

}  // namespace kolv_test
