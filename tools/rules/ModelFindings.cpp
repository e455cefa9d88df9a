#include "ModelFindings.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "KOLVArticle.h"
#include "KOLVFindingMessage.h"
#include "KOLVVisibleText.h"
#include "NearestValue.h"
#include "SelectorPlace.h"

namespace {

using Finding = KOLVAdvMergeFinding;
using Effect = RuleTrial::Effect;
using Kind = KOLVFindingKind;
namespace slot = kolv_slot;

const char* const kKeyNames[] = {"S3DType", "ComponentClass"};  // by hostrules::MapKind

// Over how many models a finding was judged (the messages say nothing of one model).
KOLVNamedValue<kolv_slot::kModelsText> Models(const RuleTrial& trial) {
  return slot::kModels = trial.Counted().models;
}

// `finding` at the rule of `effect`.
Finding At(const RuleTrial& trial, const Effect& effect, Finding finding) {
  finding.file = trial.RulesFile();
  finding.line = effect.line;
  finding.column = effect.column;
  return finding;
}

// The values of each map, for "did you mean", indexed once for all the rules of a trial.
class NearestValues {
 public:
  explicit NearestValues(const RuleTrial& trial) {
    for (std::size_t map = 0; map < 2; ++map) {
      std::vector<std::string_view> names;
      for (const auto& entry : trial.Counted().values[map]) {
        entries_[map].push_back(&entry);
        names.emplace_back(entry.first);
      }
      index_[map].emplace(names);
    }
  }

  // The value of the model nearest to `key` in `map`, when one is near enough to be what was
  // meant; null when none is.
  const RuleTrial::Values::value_type* Find(std::size_t map, const std::string& key) const {
    return At(map, index_[map]->Find(key));
  }
  // Likewise, but null also when another value is as near.
  const RuleTrial::Values::value_type* FindOnly(std::size_t map, const std::string& key) const {
    return At(map, index_[map]->FindOnly(key));
  }

 private:
  const RuleTrial::Values::value_type* At(std::size_t map, std::size_t found) const {
    return found != NearestValue::kNone ? entries_[map][found] : nullptr;
  }

  std::vector<const RuleTrial::Values::value_type*> entries_[2];
  std::optional<NearestValue> index_[2];
};

// The one value of `values` nearest to `written`, when it is near enough to be what was meant
// and no other is as near; null otherwise.
const RuleTrial::Values::value_type* OnlyNearest(const RuleTrial::Values& values,
                                                 const std::string& written) {
  std::vector<const RuleTrial::Values::value_type*> entries;
  std::vector<std::string_view> names;
  for (const auto& entry : values) {
    entries.push_back(&entry);
    names.emplace_back(entry.first);
  }
  const std::size_t found = NearestValue(names).FindOnly(written);
  return found != NearestValue::kNone ? entries[found] : nullptr;
}

// The slots of "did you mean "75HB13" (4 items)?", empty when there is no suggestion.
struct Suggestion {
  explicit Suggestion(const RuleTrial::Values::value_type* nearest)
      : raw(nearest != nullptr ? nearest->first : std::string()),
        text(nearest != nullptr ? KOLVQuoted(nearest->first) : std::string()),
        items(nearest != nullptr ? nearest->second.items : 0),
        models(nearest != nullptr ? nearest->second.models : 0) {}

  std::string raw;  // as the file would hold it
  std::string text;
  unsigned long long items;
  unsigned long long models;
};

// Puts `text` in place of `span` as the finding's fix, when it can stand in quotes as it is.
void FixWith(Finding& finding, SelectorPlace::Span span, const std::string& text) {
  if (!text.empty() && text.find_first_of("&<>\"'") == std::string::npos) {
    finding.fix.push_back({span.offset, span.length, text});
  }
}

Finding NoItemHasTheKey(const RuleTrial& trial, const NearestValues& nearestValues,
                        const Effect& effect, std::string_view rules) {
  const char* keyName = kKeyNames[static_cast<int>(effect.map)];
  const bool noValues = trial.Counted().values[static_cast<int>(effect.map)].empty();
  const std::size_t map = static_cast<std::size_t>(effect.map);
  const auto* nearest = noValues ? nullptr : nearestValues.Find(map, effect.key);
  Finding finding =
      At(trial, effect,
         KOLVFindingOf<Kind::kMatchesNoItem>(
             Models(trial), slot::kKeyName = keyName, slot::kKey = KOLVQuoted(effect.key),
             slot::kArticleName = noValues ? KOLVWithArticle(keyName) : std::string(),
             slot::kNearest = nearest != nullptr ? KOLVQuoted(nearest->first) : std::string(),
             slot::kNearestItems = nearest != nullptr ? nearest->second.items : 0,
             slot::kNearestModels = nearest != nullptr ? nearest->second.models : 0));
  const auto place =
      SelectorPlace::Find(rules, effect.line, effect.column, false, {keyName, effect.key});
  if (place && nearest != nullptr && nearestValues.FindOnly(map, effect.key) == nearest) {
    FixWith(finding, place->value, nearest->first);
  }
  return finding;
}

// Whether any item has an own or generic attribute called `name`.
bool AnyItemHas(const RuleTrial::Census& census, const std::string& name) {
  return census.ownNames.count(name) != 0 || census.genericNames.count(name) != 0;
}

// The one name of an own or generic attribute of the model nearest to `name`, which no item
// has, when no other is as near. A name that is both an own and a generic attribute's is one
// name, with the items of both.
Suggestion NearestName(const RuleTrial::Census& census, const std::string& name) {
  RuleTrial::Values all = census.ownNames;
  for (const auto& [generic, carried] : census.genericNames) {
    RuleTrial::Carried& both = all[generic];
    both.items += carried.items;
    both.models = std::max(both.models, carried.models);
  }
  return Suggestion(OnlyNearest(all, name));
}

void SelectorFindings(const RuleTrial& trial, const Effect& effect, std::string_view rules,
                      std::vector<Finding>& findings) {
  const char* keyName = kKeyNames[static_cast<int>(effect.map)];
  const std::string key = KOLVQuoted(effect.key);
  bool eachMatches = true;
  for (std::size_t i = 0; i < effect.selectors.size(); ++i) {
    if (effect.selectorMatches[i] != 0) {
      continue;
    }
    eachMatches = false;
    const auto& [name, value] = effect.selectors[i];
    const bool named = AnyItemHas(trial.Counted(), name);
    const Suggestion nearest = named ? Suggestion(OnlyNearest(effect.selectorValues[i], value))
                                     : NearestName(trial.Counted(), name);
    Finding finding =
        At(trial, effect,
           KOLVFindingOf<Kind::kSelectorMatchesNothing>(
               slot::kName = KOLVVisibleText(name), slot::kValue = KOLVQuoted(value),
               slot::kNamed = named, Models(trial), slot::kQuotedName = KOLVQuoted(name),
               slot::kKeyed = effect.keyed.count, slot::kKeyName = keyName, slot::kKey = key,
               slot::kNearest = nearest.text, slot::kNearestItems = nearest.items,
               slot::kNearestModels = nearest.models));
    // At the selector itself, which decides the finding; fixed there when it is suggested.
    if (const auto place =
            SelectorPlace::Find(rules, effect.line, effect.column, false, effect.selectors[i])) {
      finding.line = place->line;
      finding.column = place->column;
      FixWith(finding, named ? place->value : place->name, nearest.raw);
    }
    findings.push_back(std::move(finding));
  }
  if (eachMatches) {
    findings.push_back(At(trial, effect,
                          KOLVFindingOf<Kind::kSelectsNothing>(slot::kKeyed = effect.keyed.count,
                                                               slot::kKeyName = keyName,
                                                               slot::kKey = key, Models(trial))));
  }
}

// The selector of exclusion group `group` that no merged item satisfies, when it is the only
// one, and the merged items' value nearest to its own: what the group was meant to test.
// Null when the group fails for another reason, or there is no one nearest value.
const hostrules::Selector* OnlyMisspelt(const Effect& effect, std::size_t group,
                                        const RuleTrial::Values::value_type** nearest) {
  const hostrules::Selector* misspelt = nullptr;
  const auto& selectors = effect.groups[group];
  for (std::size_t s = 0; s < selectors.size(); ++s) {
    if (effect.exclusionValues[group][s].count(selectors[s].second) != 0) {
      continue;
    }
    if (misspelt != nullptr) {
      return nullptr;
    }
    misspelt = &selectors[s];
    *nearest = OnlyNearest(effect.exclusionValues[group][s], selectors[s].second);
  }
  return *nearest != nullptr ? misspelt : nullptr;
}

void ExclusionFindings(const RuleTrial& trial, const Effect& effect, std::string_view rules,
                       std::vector<Finding>& findings) {
  for (std::size_t i = 0; i < effect.excluded.size(); ++i) {
    if (effect.excluded[i].count == 0 && effect.hits.count != 0) {
      const RuleTrial::Values::value_type* nearest = nullptr;
      const hostrules::Selector* misspelt = OnlyMisspelt(effect, i, &nearest);
      const Suggestion suggestion(misspelt != nullptr ? nearest : nullptr);
      Finding finding = At(
          trial, effect,
          KOLVFindingOf<Kind::kExclusionNeverExcludes>(
              slot::kGroup = effect.GroupName(i), slot::kMerged = effect.hits.count, Models(trial),
              slot::kName = misspelt != nullptr ? KOLVVisibleText(misspelt->first) : std::string(),
              slot::kNearest = suggestion.text, slot::kNearestItems = suggestion.items,
              slot::kNearestModels = suggestion.models));
      if (i < effect.groupPositions.size() && effect.groupPositions[i].line != 0) {
        finding.line = effect.groupPositions[i].line;  // at the Exclusion itself
        finding.column = effect.groupPositions[i].column;
        const auto place =
            misspelt != nullptr
                ? SelectorPlace::Find(rules, finding.line, finding.column, true, *misspelt)
                : std::nullopt;
        if (place) {
          FixWith(finding, place->value, suggestion.raw);
        }
      }
      findings.push_back(std::move(finding));
    }
  }
}

Finding Overlap(const RuleTrial& trial, const Effect& effect) {
  const Effect& winner = *effect.shadowedBy;
  return At(trial, effect,
            KOLVFindingOf<Kind::kRulesOverlap>(
                slot::kShadowed = effect.shadowed.count, Models(trial),
                slot::kFirst = KOLVVisibleText(effect.shadowed.firstIds.front()),
                slot::kOperation = hostrules::OperationName(winner.rule->GetOperation()),
                slot::kKey = KOLVQuoted(winner.key), slot::kLine = winner.line));
}

Finding Refused(const std::string& path, bool noModel, const std::string& why) {
  Finding finding =
      KOLVFindingOf<Kind::kModelUnreadable>(slot::kNoModel = noModel, slot::kWhy = why);
  finding.file = path;
  return finding;
}

}  // namespace

std::vector<KOLVAdvMergeFinding> ModelFindings::Of(const RuleTrial& trial, std::string_view rules) {
  std::vector<Finding> findings;
  const NearestValues nearestValues(trial);
  for (const Effect& effect : trial.Effects()) {
    if (effect.keyed.count == 0) {
      findings.push_back(NoItemHasTheKey(trial, nearestValues, effect, rules));
    } else if (effect.hits.count == 0 && effect.shadowed.count == 0) {
      const unsigned long long excluded = effect.ExcludedCount();
      if (excluded != 0) {
        findings.push_back(
            At(trial, effect,
               KOLVFindingOf<Kind::kExcludedAll>(slot::kExcluded = excluded, Models(trial))));
      } else {
        SelectorFindings(trial, effect, rules, findings);
      }
    }
    ExclusionFindings(trial, effect, rules, findings);
    if (effect.shadowed.count != 0 && effect.shadowedBy != nullptr) {
      findings.push_back(Overlap(trial, effect));
    }
  }
  return findings;
}

KOLVAdvMergeFinding ModelFindings::Unreadable(const std::string& path, const std::string& why) {
  return Refused(path, false, why);
}

KOLVAdvMergeFinding ModelFindings::NotAModel(const std::string& path, const std::string& why) {
  return Refused(path, true, why);
}
