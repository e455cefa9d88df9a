// Where the rules-file reader filed each rule: the line and column of its Merge element, by
// map and key.
// Taken from the reader's own report of each filing (an observer's notes), so that the line is
// the reader's, never a second reading of the file. A plain value, owned by whoever asks.
#ifndef KOLV_TOOLS_RULE_POSITIONS_H
#define KOLV_TOOLS_RULE_POSITIONS_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "HostRules.h"
#include "KOLVAdvMergeFinding.h"

struct RulePositions {
  struct Position {
    unsigned long line = 0;  // 0 when the reader did not say
    unsigned long column = 0;
  };

  std::string file;  // the rules file as it was named to the reader
  std::map<std::pair<hostrules::MapKind, std::string>, Position> positions;

  // Where the rule filed under `key` in `map` is.
  Position At(hostrules::MapKind map, const std::string& key) const {
    const auto found = positions.find({map, key});
    return found == positions.end() ? Position{} : found->second;
  }

  // The positions the reader reported while it loaded `file`. Only its notes of the form
  // 'rule filed in the MAP map under "KEY"' say where a rule went; this is the one place that
  // reads them.
  static RulePositions Of(const std::string& file,
                          const std::vector<KOLVAdvMergeFinding>& reports) {
    RulePositions positions{file, {}};
    for (const KOLVAdvMergeFinding& report : reports) {
      for (hostrules::MapKind map : hostrules::kMapKinds) {
        const std::string lead =
            std::string("rule filed in the ") + hostrules::MapName(map) + " map under \"";
        const std::string& text = report.message;
        if (report.severity == KOLVAdvMergeFinding::Severity::kNote && text.size() > lead.size() &&
            text.compare(0, lead.size(), lead) == 0 && text.back() == '"') {
          positions.positions.emplace(
              std::make_pair(map, text.substr(lead.size(), text.size() - lead.size() - 1)),
              Position{report.line, report.column});
        }
      }
    }
    return positions;
  }
};

#endif
