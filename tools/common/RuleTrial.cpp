/*
 * Decides what becomes of plant items under a set of rules, and tallies what each rule did. A
 * trial starts with one record per filed rule; Decide then counts an item into the census, looks
 * up its two keys map by map, tests the selectors of the rule found and applies the first rule
 * that selects the item. Add folds the trial of one model into that of a plant, pairing the
 * records by place, so both must be built from the same rules. Near misses are kept beside the
 * match counts and dropped once a match turns up.
 */
#include "RuleTrial.h"

#include <set>

#include "KOLVArticle.h"
#include "KOLVVisibleText.h"
#include "NearestValue.h"

namespace {

using hostrules::MapKind;

// Indexed by the integer value of a MapKind, so the order here has to follow that enum.
const char* const kKeyNames[] = {"S3DType", "ComponentClass"};  // by MapKind

std::string SelectorText(const hostrules::Selector& selector) {
  return KOLVVisibleText(selector.first) + "=" + KOLVQuoted(selector.second);
}

std::string RuleText(const RuleTrial::Effect& effect) {
  std::string text = std::string("the ") + hostrules::OperationName(effect.rule->GetOperation()) +
                     " rule filed under " + hostrules::MapName(effect.map) + " " +
                     KOLVQuoted(effect.key);
  if (effect.line != 0) {
    text += " (line " + std::to_string(effect.line) + ")";
  }
  return text;
}

// Once the map holds kDistinctValues entries a new value is dropped, while values already in it
// still gain their counts.
void AddValues(RuleTrial::Values& counts, const RuleTrial::Values& more) {
  for (const auto& [value, carried] : more) {
    const auto found = counts.find(value);
    if (found != counts.end()) {
      found->second.items += carried.items;
      found->second.models += carried.models;
    } else if (counts.size() < RuleTrial::kDistinctValues) {
      counts.emplace(value, carried);
    }
  }
}

// Counts one more item that carries `value` where a selector wants `wanted`: only a value
// near enough to be what was meant is kept (none: nothing to count), the first
// kDistinctValues distinct ones.
void Tally(RuleTrial::Values& values, const std::string* value, const std::string& wanted) {
  if (value == nullptr || !NearestValue::Near(wanted, *value)) {
    return;
  }
  const auto found = values.find(*value);
  if (found != values.end()) {
    ++found->second.items;
  } else if (values.size() < RuleTrial::kDistinctValues) {
    // A trial of one model sees that model alone, so a new entry starts at one model and stays
    // there; the model counts grow when trials are added up.
    values.emplace(*value, RuleTrial::Carried{1, 1});
  }
}

// Adds a model's values of a selector to the plant's while the plant has no match for it, and
// drops them once it has one.
void AddUnmatched(RuleTrial::Values& values, const RuleTrial::Values& more, bool matched) {
  if (matched) {
    values.clear();
  } else {
    AddValues(values, more);
  }
}

void AddItems(RuleTrial::Items& items, const RuleTrial::Items& more) {
  items.count += more.count;
  // The count takes in everything, the IDs stop at kFirstIds: with 3 IDs kept and 4 more offered,
  // 2 are appended and the rest passed over.
  for (const std::string& id : more.firstIds) {
    if (items.firstIds.size() == RuleTrial::kFirstIds) {
      break;
    }
    items.firstIds.push_back(id);
  }
}

// ": does not match (the item has "73HG12")": what the item has instead, or that it has none.
std::string NoMatch(const PlantItem& item, const hostrules::Selector& selector) {
  const std::string* has = item.ValueOf(selector.first);
  return ": does not match (the item has " + (has != nullptr ? KOLVQuoted(*has) : "none") + ")";
}

// Whether every selector of a group matches the item; with `steps`, says of each whether it does.
bool AllMatch(const std::vector<hostrules::Selector>& group, const PlantItem& item,
              std::vector<std::string>* steps) {
  // The loop does not stop at the first mismatch, so that the steps tell of every selector. A
  // group without selectors leaves this true and so matches any item.
  bool all = true;
  for (const hostrules::Selector& selector : group) {
    const bool match = item.Has(selector.first, selector.second);
    if (steps != nullptr) {
      steps->push_back("  " + SelectorText(selector) +
                       (match ? ": matches" : NoMatch(item, selector)));
    }
    all = all && match;
  }
  return all;
}

}  // namespace

const char* RuleTrial::FateName(Fate fate) {
  // In the order of the Fate enumerators, whose value is the index.
  static const char* const kNames[] = {"converted", "merged", "collapsed", "discarded", "failed"};
  return kNames[static_cast<int>(fate)];
}

void RuleTrial::Items::Add(const std::string& id) {
  ++count;
  if (firstIds.size() < kFirstIds) {
    firstIds.push_back(id);
  }
}

// Builds one record per filed rule, by map and then in the order Sorted gives. Add relies on that
// order being the same for trials of the same rules. No record is added after this, so pointers to
// the records stay good while the trial lives.
RuleTrial::RuleTrial(const hostrules::RuleSet& rules, const RulePositions& positions)
    : rulesFile_(positions.file) {
  for (MapKind map : hostrules::kMapKinds) {
    for (const auto& [key, rule] : rules.Sorted(map)) {
      Effect effect;
      effect.map = map;
      effect.key = key;
      effect.rule = rule;
      const RulePositions::Position position = positions.At(rule);
      effect.line = position.line;
      effect.column = position.column;
      effect.selectors = hostrules::SelectorTexts(rule->GetSelectors());
      // Both lists run parallel to the selectors, one entry for each, and are indexed without a
      // check later.
      effect.selectorMatches.resize(effect.selectors.size());
      effect.selectorValues.resize(effect.selectors.size());
      // Rules of other operations keep empty group lists, so the loops over groups do nothing for
      // them.
      if (rule->GetOperation() == KOLVAdvMerge::OP_MERGE) {
        for (const auto* group : rule->GetExclusion()) {
          if (group != nullptr) {
            effect.groups.push_back(hostrules::SelectorTexts(*group));
            // The size is read after the push, so it is the 1-based number of the group just
            // added: the first group asks for position 1, as 0 is the Merge element itself. Null
            // groups are skipped and take no number.
            effect.groupPositions.push_back(
                positions.At(rule, static_cast<unsigned>(effect.groups.size())));
          }
        }
        effect.excluded.resize(effect.groups.size());
        for (const auto& group : effect.groups) {
          // One empty map of values for each selector of the group.
          effect.exclusionValues.emplace_back(group.size());
        }
      }
      // The size before the push is the place the record is about to take.
      index_[static_cast<int>(map)].emplace(key, effects_.size());
      effects_.push_back(std::move(effect));
    }
  }
}

std::vector<std::string> RuleTrial::AttributeNames() const {
  // The set drops repeated names and returns them sorted. ID is included because the tallies keep
  // the first IDs, though no rule need test it.
  std::set<std::string> names = {"ID", kKeyNames[0], kKeyNames[1]};
  for (const Effect& effect : effects_) {
    for (const hostrules::Selector& selector : effect.selectors) {
      names.insert(selector.first);
    }
    for (const auto& group : effect.groups) {
      for (const hostrules::Selector& selector : group) {
        names.insert(selector.first);
      }
    }
  }
  return {names.begin(), names.end()};
}

void RuleTrial::CountUncopied(const PlantModelReader::Uncopied& uncopied) {
  // Here a name comes with its total over the model, so the whole count is added at once and the
  // entry stands for one model. Calling this twice for a model would double its counts.
  const auto add = [](Values& names, const std::map<std::string, unsigned long long>& counts) {
    for (const auto& [name, count] : counts) {
      const auto found = names.find(name);
      if (found != names.end()) {
        found->second.items += count;
      } else if (names.size() < kDistinctValues) {
        names.emplace(name, Carried{count, 1});
      }
    }
  };
  add(census_.ownNames, uncopied.own);
  add(census_.genericNames, uncopied.generic);
}

RuleTrial RuleTrial::OfPlant(const hostrules::RuleSet& rules, const RulePositions& positions) {
  RuleTrial plant(rules, positions);
  // A fresh trial counts as one model; the plant's starts from none, so that Add arrives at the
  // right number.
  plant.census_.models = 0;
  return plant;
}

void RuleTrial::Add(const RuleTrial& model) {
  // Taken before the model count grows, so the first model added has place 0, the second place 1.
  const std::size_t place = census_.models;
  census_.items += model.census_.items;
  census_.models += model.census_.models;
  for (int map = 0; map < 2; ++map) {
    AddValues(census_.values[map], model.census_.values[map]);
  }
  AddValues(census_.genericNames, model.census_.genericNames);
  AddValues(census_.ownNames, model.census_.ownNames);
  for (int fate = 0; fate < kFates; ++fate) {
    totals_[fate] += model.totals_[fate];
    for (const auto& [componentClass, count] : model.byClass_[fate]) {
      byClass_[fate][componentClass] += count;
    }
  }
  for (std::size_t i = 0; i < effects_.size(); ++i) {
    Effect& effect = effects_[i];
    const Effect& more = model.effects_[i];
    AddItems(effect.keyed, more.keyed);
    for (std::size_t s = 0; s < effect.selectorMatches.size(); ++s) {
      // The matches are summed before the values are merged, because the new sum decides whether
      // they are still wanted. If model 1 has 0 matches and some near values, and model 2 has 3
      // matches, the sum is 3 and the values are cleared; near values of a later model are then
      // ignored too.
      effect.selectorMatches[s] += more.selectorMatches[s];
      AddUnmatched(effect.selectorValues[s], more.selectorValues[s],
                   effect.selectorMatches[s] != 0);
    }
    if (more.hits.count != 0) {
      effect.actedIn.push_back(place);
    }
    AddItems(effect.hits, more.hits);
    for (std::size_t g = 0; g < effect.excluded.size(); ++g) {
      AddItems(effect.excluded[g], more.excluded[g]);
      for (std::size_t s = 0; s < effect.exclusionValues[g].size(); ++s) {
        AddUnmatched(effect.exclusionValues[g][s], more.exclusionValues[g][s],
                     effect.excluded[g].count != 0);
      }
    }
    AddItems(effect.shadowed, more.shadowed);
    if (effect.shadowedBy == nullptr && more.shadowedBy != nullptr) {
      // The model's pointer aims into its own records, so it is turned into a place there and back
      // into a pointer to the plant's record at that place: the model's record 3 becomes the
      // plant's record 3. Copying the pointer would tie the plant to the model's lifetime. The
      // first model that names a rule decides.
      effect.shadowedBy = &effects_[static_cast<std::size_t>(more.shadowedBy - &model.effects_[0])];
    }
  }
}

RuleTrial::Effect* RuleTrial::Find(MapKind map, const std::string& key) {
  const auto& index = index_[static_cast<int>(map)];
  const auto found = index.find(key);
  return found == index.end() ? nullptr : &effects_[found->second];
}

void RuleTrial::Count(const PlantItem& item) {
  ++census_.items;
  for (MapKind map : hostrules::kMapKinds) {
    const std::string& value = item.Attribute(kKeyNames[static_cast<int>(map)]);
    // An empty key is not looked up in a map either, so it is no value to count.
    if (!value.empty()) {
      // Place 0, since an item has one value for each key; the third argument picks the hint list,
      // 0 and 1 for the keys, 2 for generic names, 3 for own names.
      Bump(census_.values[static_cast<int>(map)], value, static_cast<std::size_t>(map), 0);
    }
  }
  for (std::size_t i = 0; i < item.generic.size(); ++i) {
    Bump(census_.genericNames, item.generic[i].first, 2, i);
  }
  for (std::size_t i = 0; i < item.attributes.size(); ++i) {
    Bump(census_.ownNames, item.attributes[i].first, 3, i);
  }
}

// Counts one more item that carries `value`, first at the entry last counted at the same
// place; the first kDistinctValues distinct values are kept.
void RuleTrial::Bump(Values& values, const std::string& value, std::size_t map, std::size_t place) {
  auto& places = hints_.places[map];
  if (place >= places.size()) {
    places.resize(place + 1, nullptr);
  }
  // A reference into the list, so that assigning to it below stores the hint for the next item.
  // The pointers stay valid as values are added, since a std::map does not move its entries.
  Values::value_type*& hint = places[place];
  if (hint != nullptr && hint->first == value) {
    ++hint->second.items;
    return;
  }
  const auto found = values.find(value);
  if (found != values.end()) {
    ++found->second.items;
    hint = &*found;
  } else if (values.size() < kDistinctValues) {
    // When the map is full the hint keeps its earlier entry, which does no harm because its value
    // is compared before use.
    hint = &*values.emplace(value, Carried{1, 1}).first;
  }
}

// Whether the rule's selectors all match; counts each selector that matches a keyed item.
bool RuleTrial::Selects(Effect& effect, const PlantItem& item, std::vector<std::string>* steps) {
  // Counted before the selectors are tested: keyed holds the items that reached the rule, whether
  // or not it selects them.
  effect.keyed.Add(item.Attribute("ID"));
  const auto& selectors = effect.selectors;
  bool all = true;
  for (std::size_t i = 0; i < selectors.size(); ++i) {
    const bool match = item.Has(selectors[i].first, selectors[i].second);
    // The count is raised on each match, and the test against 0 is true for the first alone, which
    // clears the near misses. After two misses and a match the count is 1 and the values are
    // empty; later misses are not tallied, as the count is no longer 0.
    if (match && effect.selectorMatches[i]++ == 0) {
      effect.selectorValues[i].clear();
    } else if (!match && effect.selectorMatches[i] == 0) {
      Tally(effect.selectorValues[i], item.ValueOf(selectors[i].first), selectors[i].second);
    }
    all = all && match;
  }
  if (steps != nullptr) {
    steps->push_back("found " + RuleText(effect) + "; its selectors:");
    // Called for the lines it appends; the result is known already, so the second pass over the
    // selectors is paid for only when steps are asked for.
    AllMatch(selectors, item, steps);
    steps->push_back(all ? "every selector matches: the rule selects the item"
                         : "not every selector matches: the rule does not select the item");
  }
  return all;
}

// Expects an item that the rule's selectors have matched. It records the item as a hit, or under
// the exclusion group that kept it out, and returns the fate.
RuleTrial::Fate RuleTrial::Apply(Effect& effect, const PlantItem& item,
                                 std::vector<std::string>* steps) {
  const std::string& id = item.Attribute("ID");
  switch (effect.rule->GetOperation()) {
    case KOLVAdvMerge::OP_DISCARD:
      effect.hits.Add(id);
      return Fate::kDiscarded;
    case KOLVAdvMerge::OP_COLLAPSE:
      effect.hits.Add(id);
      return Fate::kCollapsed;
    case KOLVAdvMerge::OP_MERGE:
      break;
    default:
      // Another operation leaves the item converted and counts no hit.
      return Fate::kConverted;
  }
  for (std::size_t i = 0; i < effect.groups.size(); ++i) {
    if (steps != nullptr) {
      steps->push_back(effect.GroupName(i) + " of the rule:");
    }
    // The first group that matches settles it: the item is counted for that group alone and later
    // groups are not tested.
    if (AllMatch(effect.groups[i], item, steps)) {
      if (effect.excluded[i].count == 0) {
        // Runs before the Add below, which makes the count nonzero. The maps are emptied but keep
        // one entry per selector, as Add walks them by that size.
        effect.exclusionValues[i].assign(effect.groups[i].size(), Values());
      }
      effect.excluded[i].Add(id);
      if (steps != nullptr) {
        steps->push_back(effect.GroupName(i) + " keeps the item out");
      }
      return Fate::kConverted;
    }
  }
  // What the merged item has where a group that kept nothing out yet tests it.
  for (std::size_t i = 0; i < effect.groups.size(); ++i) {
    // The count in the condition skips a group entirely once it has kept an item out.
    for (std::size_t s = 0; effect.excluded[i].count == 0 && s < effect.groups[i].size(); ++s) {
      const hostrules::Selector& selector = effect.groups[i][s];
      Tally(effect.exclusionValues[i][s], item.ValueOf(selector.first), selector.second);
    }
  }
  effect.hits.Add(id);
  return Fate::kMerged;
}

// Looks the item up in one map and applies the rule found there when it selects the item
// and no rule of an earlier map has.
void RuleTrial::Look(MapKind map, const PlantItem& item, Decision& decision,
                     std::vector<std::string>* steps) {
  const char* keyName = kKeyNames[static_cast<int>(map)];
  const std::string& key = item.Attribute(keyName);
  Effect* effect = key.empty() ? nullptr : Find(map, key);
  if (steps != nullptr && effect == nullptr) {
    steps->push_back(key.empty() ? std::string("no ") + keyName + ": the " +
                                       hostrules::MapName(map) + " map is not looked up"
                                 : std::string("the ") + hostrules::MapName(map) +
                                       " map has no rule under " + KOLVQuoted(key));
  }
  // Selects runs even when an earlier map's rule has the item, so the keyed and selector counts of
  // this rule include items it could not take.
  if (effect == nullptr || !Selects(*effect, item, steps)) {
    return;
  }
  // Tests the effect, not the fate: a merge rule whose exclusion group kept the item out has still
  // taken it, with fate converted, and a rule of the next map counts it as shadowed.
  if (decision.effect == nullptr) {
    decision.effect = effect;
    decision.fate = Apply(*effect, item, steps);
    return;
  }
  // A rule of the S3DType map took the item first; this one would have selected it too.
  effect->shadowed.Add(item.Attribute("ID"));
  if (effect->shadowedBy == nullptr) {
    effect->shadowedBy = decision.effect;
  }
  if (steps != nullptr) {
    steps->push_back("not applied: the S3DType map is looked up first, and its rule applies");
  }
}

RuleTrial::Decision RuleTrial::Decide(const PlantItem& item, std::vector<std::string>* steps) {
  // Comes first so that the census includes items that fail below.
  Count(item);
  Decision decision;
  const std::string& componentClass = item.Attribute("ComponentClass");
  if (steps != nullptr) {
    const std::string& type = item.Attribute("S3DType");
    steps->push_back(
        KOLVWithArticle(KOLVVisibleText(item.element)) + " element with ComponentClass " +
        KOLVQuoted(componentClass) +
        (type.empty() ? std::string(" and no S3DType") : " and S3DType " + KOLVQuoted(type)));
  }
  // Such an item reaches no map, even when it has an S3DType, and so appears in no rule's tallies.
  if (componentClass.empty()) {
    decision.fate = Fate::kFailed;
    if (steps != nullptr) {
      steps->push_back("the item has no ComponentClass: there is no target class to map it to");
    }
  } else {
    // The order of kMapKinds sets the precedence, and the second map is looked up even after the
    // first gave a rule, to find what was shadowed.
    for (MapKind map : hostrules::kMapKinds) {
      Look(map, item, decision, steps);
    }
  }
  if (steps != nullptr) {
    steps->push_back(std::string("outcome: ") + FateName(decision.fate));
  }
  ++totals_[static_cast<int>(decision.fate)];
  auto*& hint = hints_.byClass[static_cast<int>(decision.fate)];
  if (hint == nullptr || hint->first != componentClass) {
    // A new class starts at 0 and is raised to 1 below. Failed items are filed under the empty
    // class.
    hint = &*byClass_[static_cast<int>(decision.fate)].try_emplace(componentClass, 0).first;
  }
  ++hint->second;
  return decision;
}
