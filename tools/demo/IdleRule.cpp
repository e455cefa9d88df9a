/*
 * Lists the rules that had no effect in a trial, each with a cause and a sentence saying why. They
 * come from two sources: Unfiled turns the reader's findings into entries for rules that were
 * never filed, and Of makes an entry for a filed rule without hits, its reason worked out by
 * Explain from the trial's counts. All takes the result of Unfiled, adds what Of returns for each
 * rule and orders the whole by line.
 */
#include "IdleRule.h"

#include <algorithm>
#include <set>
#include <utility>

#include "KOLVFindingKind.h"

namespace {

using Cause = IdleRule::Cause;

// "1 item", "3 items".
std::string ItemCount(unsigned long long count) {
  return std::to_string(count) + (count == 1 ? " item" : " items");
}

// The cause of a Merge that the reader did not file, by the code of its finding; none for a
// finding about something else.
std::optional<Cause> CauseOfCode(const std::string& code) {
  static const std::pair<KOLVFindingKind, Cause> kCodes[] = {
      {KOLVFindingKind::kFiledNowhere, Cause::kFiledNowhere},
      {KOLVFindingKind::kDuplicateKey, Cause::kDuplicate},
      {KOLVFindingKind::kUnknownAction, Cause::kSkipped},
      {KOLVFindingKind::kOperationCount, Cause::kSkipped},
      {KOLVFindingKind::kSelectionCount, Cause::kSkipped},
      {KOLVFindingKind::kNoSelector, Cause::kSkipped},
      {KOLVFindingKind::kMergeOutsideSet, Cause::kSkipped},
  };
  for (const auto& [kind, cause] : kCodes) {
    if (code == KOLVFindingKindOf(kind).code) {
      return cause;
    }
  }
  return std::nullopt;
}

// Why a filed rule that acted on no item did nothing, and its cause.
void Explain(const RuleTrial::Effect& rule, IdleRule& idle) {
  const std::string map = hostrules::MapName(rule.map);
  const unsigned long long excluded = rule.ExcludedCount();
  if (rule.shadowed.count != 0) {
    const RuleTrial::Effect* by = rule.shadowedBy;
    idle.cause = Cause::kOverridden;
    idle.byLine = by != nullptr ? by->line : 0;
    idle.reason = "the S3DType map is looked up first: ";
    idle.reason += by != nullptr ? "its rule \"" + by->key + "\"" : std::string("a rule of it");
    idle.reason += (idle.byLine != 0 ? " at line " + std::to_string(idle.byLine) : "") +
                   " takes the " + ItemCount(rule.shadowed.count) + " this rule selects";
    if (excluded != 0) {
      idle.reason += ", and its exclusion groups keep out the other " + ItemCount(excluded);
    }
  } else if (excluded != 0) {
    idle.cause = Cause::kExcludedAll;
    idle.reason = "its exclusion groups keep out all " + ItemCount(excluded) + " it selects";
  } else if (rule.keyed.count == 0) {
    // From here on only the reason is set; idle.cause keeps the value it was initialized with.
    idle.reason = "no item has this " + map;
  } else if (rule.keyed.count == 1) {
    idle.reason = "the one item with this " + map + " does not match all its selectors";
  } else {
    idle.reason = "none of the " + ItemCount(rule.keyed.count) + " with this " + map +
                  " matches all its selectors";
  }
}

}  // namespace

const char* IdleRule::CauseName(Cause cause) {
  // Indexed by the enumerator's value, so the names must stand in the order of Cause. If kCauses
  // grows without a name added here, the last entry is a null pointer.
  static const char* const kNames[kCauses] = {"matches nothing", "excluded all", "overridden",
                                              "filed nowhere",   "skipped",      "duplicate"};
  return kNames[static_cast<int>(cause)];
}

std::string IdleRule::Detail() const {
  // Entries made by Unfiled have no map, key or operation, so their reason stands alone.
  return map.empty() ? reason : operation + " " + map + " \"" + key + "\": " + reason;
}

std::vector<IdleRule> IdleRule::Unfiled(const std::vector<KOLVAdvMergeFinding>& reports,
                                        const RulePositions& positions) {
  // The places of rules that were filed after all: a finding at one of them is left out below,
  // since Of judges that rule by its hits.
  std::set<std::pair<unsigned long, unsigned long>> filed;
  for (const auto& [about, where] : positions.positions) {
    if (about.second == 0) {
      filed.emplace(where.line, where.column);
    }
  }
  std::vector<IdleRule> unfiled;
  std::set<std::pair<unsigned long, unsigned long>> seen;  // a nested MergeSet tells them twice
  for (const KOLVAdvMergeFinding& report : reports) {
    const std::optional<Cause> cause = CauseOfCode(report.code);
    const std::pair<unsigned long, unsigned long> place{report.line, report.column};
    if (!cause || filed.count(place) != 0 || !seen.insert(place).second) {
      continue;
    }
    IdleRule idle;
    idle.line = report.line;
    idle.column = report.column;
    idle.cause = *cause;
    idle.code = report.code;
    idle.reason = report.message;
    unfiled.push_back(std::move(idle));
  }
  std::stable_sort(unfiled.begin(), unfiled.end(), [](const IdleRule& a, const IdleRule& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  return unfiled;
}

std::optional<IdleRule> IdleRule::Of(const RuleTrial::Effect& rule) {
  // A single hit is enough for a rule not to be idle, even if other items were shadowed or
  // excluded.
  if (rule.hits.count != 0) {
    return std::nullopt;
  }
  IdleRule idle;
  idle.line = rule.line;
  idle.column = rule.column;
  idle.map = hostrules::MapName(rule.map);
  idle.key = rule.key;
  idle.operation = hostrules::OperationName(rule.rule->GetOperation());
  Explain(rule, idle);
  return idle;
}

std::vector<IdleRule> IdleRule::All(const std::vector<RuleTrial::Effect>& rules,
                                    const std::vector<IdleRule>& unfiled) {
  std::vector<IdleRule> idle = unfiled;
  for (const RuleTrial::Effect& rule : rules) {
    if (std::optional<IdleRule> one = Of(rule)) {
      idle.push_back(std::move(*one));
    }
  }
  // Rules of one line keep their order: the unfiled ones come before the filed ones there.
  std::stable_sort(idle.begin(), idle.end(),
                   [](const IdleRule& a, const IdleRule& b) { return a.line < b.line; });
  return idle;
}
