// Applies loaded rules to plant items as the host stand-in does, and keeps what each rule did:
// the one place where the demo's translation and the checker's trial of rules on a model
// decide an item's fate. It keeps tallies and the first IDs only, never the items, so a model
// of any size can be tried. A trial of one model each is what the workers of a plant make;
// the plant's trial adds them up in the order of the models. Borrows the rules, which must
// outlive it; one thread at a time (trials of the same rules may run on several threads).
//
// How a rule is applied: the item's S3DType (when it has one) is looked up in the S3DType map
// first; a rule found there applies when every one of its selectors matches the item. Else its
// ComponentClass is looked up in the ComponentClass map, under the same condition. A selector
// Name=Value matches when the item's own attribute, or one of its generic attributes, of that
// name has that value (attributes of the item's child elements are not the item's). The
// rule's operation then decides: discard drops the item; collapse adds its geometry to its
// owner; merge puts it into the one product instance that the rule's items share, unless one
// of the rule's exclusion groups matches it wholly, which keeps it an item of its own. An item
// without a ComponentClass fails: there is no target class to map it to.
#ifndef KOLV_TOOLS_RULE_TRIAL_H
#define KOLV_TOOLS_RULE_TRIAL_H

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "HostRules.h"
#include "PlantItem.h"
#include "PlantModelReader.h"
#include "RulePositions.h"

class RuleTrial {
 public:
  enum class Fate { kConverted, kMerged, kCollapsed, kDiscarded, kFailed };
  static constexpr int kFates = 5;
  static const char* FateName(Fate fate);

  static constexpr std::size_t kFirstIds = 5;           // the IDs kept of each tally
  static constexpr std::size_t kDistinctValues = 4096;  // the values kept of each attribute

  // How many items, and the IDs of the first kFirstIds.
  struct Items {
    unsigned long long count = 0;
    std::vector<std::string> firstIds;
    void Add(const std::string& id);
  };

  // How many items carry a value, and in how many models.
  struct Carried {
    unsigned long long items = 0;
    unsigned long long models = 0;
  };
  using Values = std::map<std::string, Carried>;

  // What one filed rule did.
  struct Effect {
    hostrules::MapKind map = hostrules::MapKind::S3DType;
    std::string key;
    const KOLVAdvMerge* rule = nullptr;
    unsigned long line = 0;  // of its Merge element; 0 when unknown
    unsigned long column = 0;
    std::vector<hostrules::Selector> selectors;
    std::vector<std::vector<hostrules::Selector>> groups;  // its exclusion groups (merge only)
    // Per exclusion group, where its Exclusion element is (line 0: unknown).
    std::vector<RulePositions::Position> groupPositions;
    Items keyed;                                      // items looked up under its key
    std::vector<unsigned long long> selectorMatches;  // per selector, among the keyed items
    // Per selector, the values near its own that its attribute has among the keyed items while
    // none of them matches it (for "did you mean"); emptied once one does.
    std::vector<Values> selectorValues;
    Items hits;                   // items it merged, collapsed or discarded
    std::vector<Items> excluded;  // per exclusion group, the items it kept out
    // Per exclusion group and its selector, the values near the selector's own that its
    // attribute has among the merged items while the group keeps none out; emptied once it
    // does.
    std::vector<std::vector<Values>> exclusionValues;
    Items shadowed;                      // items it selects but an S3DType rule took first
    const Effect* shadowedBy = nullptr;  // the first rule that took them
    // The models (by their place among those added, from 0) in which it merged, collapsed or
    // discarded something; empty in a trial of one model.
    std::vector<std::size_t> actedIn;

    // "exclusion group 2 (line 17)": the i-th (0-based) exclusion group as the reports name it.
    std::string GroupName(std::size_t i) const {
      std::string name = "exclusion group " + std::to_string(i + 1);
      if (i < groupPositions.size() && groupPositions[i].line != 0) {
        name += " (line " + std::to_string(groupPositions[i].line) + ")";
      }
      return name;
    }

    // The items that all its exclusion groups kept out together.
    unsigned long long ExcludedCount() const {
      unsigned long long count = 0;
      for (const Items& group : excluded) {
        count += group.count;
      }
      return count;
    }
  };

  // The decision about one item.
  struct Decision {
    Fate fate = Fate::kConverted;
    const Effect* effect = nullptr;  // the rule that selected the item; null when none did
  };

  // What the models hold, as far as rules are concerned: the values of the two keys and the
  // names of generic attributes, each with the items and models that carry it (the first
  // kDistinctValues distinct ones of each).
  struct Census {
    unsigned long long items = 0;
    unsigned long long models = 1;  // the models it was counted over
    Values values[2];               // by hostrules::MapKind
    // The names of generic attributes: of those that AttributeNames() gives, when the reader
    // kept to them, and those that CountUncopied adds.
    Values genericNames;
    Values ownNames;  // own attribute names, likewise
  };

  RuleTrial(const hostrules::RuleSet& rules, const RulePositions& positions);

  // A trial of no model yet, to which Add adds the trials of models: the plant's.
  static RuleTrial OfPlant(const hostrules::RuleSet& rules, const RulePositions& positions);

  // Adds what `model`, a trial of one model with the same rules, found: its tallies and
  // census, and its first IDs after those kept already. The result does not depend on how
  // the models were split among workers, only on the order in which they are added.
  void Add(const RuleTrial& model);

  // Decides the item's fate and counts it. With `steps`, appends the reasoning, one line a
  // step, as printable text.
  Decision Decide(const PlantItem& item, std::vector<std::string>* steps = nullptr);

  // Counts the names that the reader did not copy into the items of this trial's model, so
  // that a name no item has can be offered the one the model has.
  void CountUncopied(const PlantModelReader::Uncopied& uncopied);

  // The names of the own and generic attributes that deciding an item looks at: ID, the two
  // keys, and every name that a selector or an exclusion group tests. A model reader need copy
  // no other (PlantModelReader::Read's `copied`).
  std::vector<std::string> AttributeNames() const;

  const std::vector<Effect>& Effects() const { return effects_; }
  const Census& Counted() const { return census_; }
  const std::string& RulesFile() const { return rulesFile_; }
  // The items of each fate, by ComponentClass ("" for none).
  const std::map<std::string, unsigned long long>& ByClass(Fate fate) const {
    return byClass_[static_cast<int>(fate)];
  }
  unsigned long long Count(Fate fate) const { return totals_[static_cast<int>(fate)]; }

 private:
  Effect* Find(hostrules::MapKind map, const std::string& key);
  void Look(hostrules::MapKind map, const PlantItem& item, Decision& decision,
            std::vector<std::string>* steps);
  bool Selects(Effect& effect, const PlantItem& item, std::vector<std::string>* steps);
  Fate Apply(Effect& effect, const PlantItem& item, std::vector<std::string>* steps);
  void Count(const PlantItem& item);

  // The entries last counted, by place: a model's items mostly repeat the names, and often
  // the values, of the item before, in the same order, so most counts find their entry here
  // without a look-up. A copy starts without hints, as they point into the original's maps.
  struct Hints {
    Hints() = default;
    Hints(const Hints&) {}
    Hints& operator=(const Hints&) {
      *this = Hints();
      return *this;
    }
    Hints& operator=(Hints&&) = default;
    // By census map (the two keys' values, generic names, own names), the entry last counted
    // at each place of an item; by fate, the tally of the class last counted.
    std::vector<Values::value_type*> places[4];
    std::map<std::string, unsigned long long>::value_type* byClass[kFates] = {};
  };
  void Bump(Values& values, const std::string& value, std::size_t map, std::size_t place);

  std::vector<Effect> effects_;                            // every filed rule, by map, then key
  std::unordered_map<std::string, std::size_t> index_[2];  // by MapKind: key to place in effects_
  std::string rulesFile_;
  Census census_;
  std::map<std::string, unsigned long long> byClass_[kFates];
  unsigned long long totals_[kFates] = {};
  Hints hints_;
};

#endif
