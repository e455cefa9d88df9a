// Two runs of the demo compared, as a reviewer reads the change: the rules that came or went
// or act otherwise, each total and target figure, each class's tallies, the failures, and the
// items whose fate changed, grouped by their old and new fate; never the paths and times that
// change from run to run. Made from the two documents once (it keeps copies of what changed);
// its text is capped for a person, its JSON holds every change.
#ifndef KOLV_TOOLS_STATISTICS_COMPARISON_H
#define KOLV_TOOLS_STATISTICS_COMPARISON_H

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "StatisticsDocument.h"

class StatisticsComparison {
 public:
  static constexpr std::size_t kLinesShown = 20;  // of each kind of change, in the text
  static constexpr std::size_t kIdsShown = 10;    // of each group of items, in the text

  // Compares `after` with the earlier `before`. Two documents of a plant compare the plant's
  // sums, then each model by its path; throws std::runtime_error when one document is of a
  // plant and the other of one model.
  StatisticsComparison(const StatisticsDocument& before, const StatisticsDocument& after);

  // The changes, each figure, rule, failure and item counted once; 0 when nothing changed.
  std::size_t Count() const;
  // The changes one a line, printable, in the order of the document; what is over a cap is
  // counted in a line of its own. Marked "plant: " or "PATH: " in a plant's comparison.
  std::vector<std::string> Lines() const;
  // Every change, for the document of the run: docs/statistics-json.md gives its shape.
  nlohmann::ordered_json ToJson() const;

 private:
  struct Change {  // a total or target figure, before and after
    std::string name;
    StatisticsDocument::Number before, after;
  };
  struct TallyChange {  // a tally of a class, by its place in kTallyNames
    int tally = 0;
    StatisticsDocument::Number before, after;
  };
  struct ClassChange {
    std::string type;
    std::vector<TallyChange> tallies;
  };
  struct RuleChange {
    std::string rule;                                // MAP "KEY"
    std::optional<StatisticsDocument::Rule> before;  // none: the earlier run lacks it
    std::optional<StatisticsDocument::Rule> after;
  };
  struct FailureChange {
    std::string pid, reason;
    bool gone = false;
  };
  struct ItemGroup {  // the items whose fate went from one to another
    std::string before, after;
    std::vector<std::string> ids;
  };
  // The changes of one run's figures: one model's, or a plant's sums.
  struct Section {
    std::string label;   // "" (one model), "plant" or a model's path
    bool model = false;  // a model of a plant
    std::string status;  // a plant's model that came, went, or was translated in one run only
    std::vector<RuleChange> rules;
    std::vector<Change> figures;
    std::vector<ClassChange> classes;
    std::vector<FailureChange> failures;
    std::vector<ItemGroup> items;
    std::string itemsNote;  // why the items were not compared, or not all of them
  };

  static void Compare(Section& section, const StatisticsDocument::Figures& before,
                      const StatisticsDocument::Figures& after, bool items);
  static void CompareItems(Section& section, const StatisticsDocument::Figures& before,
                           const StatisticsDocument::Figures& after);
  static std::vector<std::string> LinesOf(const Section& section);

  std::vector<Section> sections_;
};

#endif
