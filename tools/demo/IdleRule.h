// A rule of the rules file that does nothing, with its line and why: a filed rule that acted on
// no item (its key or selectors match nothing, its exclusions keep out all it selects, or an
// S3DType rule takes its items first), or a Merge that the reader did not file (filed nowhere,
// skipped, a duplicate key), as the reader's own finding names it. A plain value; owns copies.
#ifndef KOLV_TOOLS_IDLE_RULE_H
#define KOLV_TOOLS_IDLE_RULE_H

#include <optional>
#include <string>
#include <vector>

#include "KOLVAdvMergeFinding.h"
#include "RuleTrial.h"

struct IdleRule {
  enum class Cause {
    kMatchesNothing,
    kExcludedAll,
    kOverridden,
    kFiledNowhere,
    kSkipped,
    kDuplicate
  };
  static constexpr int kCauses = 6;
  // "matches nothing", "excluded all", ...: as every output names the cause.
  static const char* CauseName(Cause cause);

  unsigned long line = 0;  // of the reader's finding, or of the filed rule's Merge; 0: unknown
  unsigned long column = 0;
  Cause cause = Cause::kMatchesNothing;
  std::string code;  // the reader's finding code, for a Merge it did not file; else empty
  // Of a filed rule: its map, key and operation; empty for a Merge the reader did not file.
  std::string map, key, operation;
  unsigned long byLine = 0;  // overridden: the line of the S3DType rule that takes its items
  std::string reason;        // plain words, as they are (not made visible)

  // "merge ComponentClass "Nozzle": REASON" for a filed rule, the reason alone for another.
  std::string Detail() const;

  // The Merge elements that the reader made no filed rule of, by its `reports` of a load
  // (filed nowhere, skipped, or a duplicate key), in the order of the file. A Merge read again
  // through a nested MergeSet, whose first reading is filed, is none of them.
  static std::vector<IdleRule> Unfiled(const std::vector<KOLVAdvMergeFinding>& reports,
                                       const RulePositions& positions);

  // The filed rule as an idle rule, when it acted on no item; none when it acted.
  static std::optional<IdleRule> Of(const RuleTrial::Effect& rule);

  // Every rule that did nothing, in the order of the file: those of `rules` that acted on no
  // item and the `unfiled` ones.
  static std::vector<IdleRule> All(const std::vector<RuleTrial::Effect>& rules,
                                   const std::vector<IdleRule>& unfiled);
};

#endif
