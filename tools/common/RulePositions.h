// Where the rules-file reader made each rule: the line and column of its Merge element and of
// each Exclusion that gave it an exclusion group.
// Taken from the reader's own report of each filing (a reporter's notes), so that the line is
// the reader's, never a second reading of the file. A plain value, owned by whoever asks.
#ifndef KOLV_TOOLS_RULE_POSITIONS_H
#define KOLV_TOOLS_RULE_POSITIONS_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "KOLVAdvMergeFinding.h"

struct RulePositions {
  struct Position {
    unsigned long line = 0;  // 0 when the reader did not say
    unsigned long column = 0;
  };

  std::string file;  // the rules file as it was named to the reader
  // By rule and exclusion group: group 0 is the rule's Merge element, n its n-th Exclusion.
  std::map<std::pair<const KOLVAdvMerge*, unsigned>, Position> positions;

  // Where the rule's Merge element (group 0) or its n-th exclusion group's Exclusion is.
  Position At(const KOLVAdvMerge* rule, unsigned group = 0) const {
    const auto found = positions.find({rule, group});
    return found == positions.end() ? Position{} : found->second;
  }

  // The positions the reader reported while it loaded `file`: its notes on where it filed each
  // rule and where each exclusion group came from name the rule they are about.
  static RulePositions Of(const std::string& file,
                          const std::vector<KOLVAdvMergeFinding>& reports) {
    RulePositions positions{file, {}};
    for (const KOLVAdvMergeFinding& report : reports) {
      if (report.rule != nullptr) {
        positions.positions.emplace(std::make_pair(report.rule, report.exclusionGroup),
                                    Position{report.line, report.column});
      }
    }
    return positions;
  }
};

#endif
