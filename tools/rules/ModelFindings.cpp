#include "ModelFindings.h"

#include <optional>
#include <string_view>

#include "KOLVArticle.h"
#include "KOLVFindingKind.h"
#include "KOLVVisibleText.h"
#include "NearestValue.h"

namespace {

using Finding = KOLVAdvMergeFinding;
using Effect = RuleTrial::Effect;

const char* const kKeyNames[] = {"S3DType", "ComponentClass"};  // by hostrules::MapKind

std::string Items(unsigned long long count) {
  return std::to_string(count) + (count == 1 ? " item" : " items");
}

// Over how many models a finding was judged: nothing to say of one model.
std::string InModels(const RuleTrial& trial) {
  const unsigned long long models = trial.Counted().models;
  return models > 1 ? " in the " + std::to_string(models) + " models" : std::string();
}

// "the model", or "the 3 models" of a plant.
std::string TheModels(const RuleTrial& trial) {
  const unsigned long long models = trial.Counted().models;
  return models > 1 ? "the " + std::to_string(models) + " models" : std::string("the model");
}

// "2 items", or over a plant "2 items in 1 of 3 models".
std::string Carrying(const RuleTrial& trial, const RuleTrial::Carried& carried) {
  const unsigned long long models = trial.Counted().models;
  return Items(carried.items) + (models > 1 ? " in " + std::to_string(carried.models) + " of " +
                                                  std::to_string(models) + " models"
                                            : std::string());
}

Finding At(const RuleTrial& trial, const Effect& effect, KOLVFindingKind kind,
           std::string message) {
  Finding finding = KOLVFindingOf(kind);
  finding.file = trial.RulesFile();
  finding.line = effect.line;
  finding.column = effect.column;
  finding.message = std::move(message);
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
    const std::size_t found = index_[map]->Find(key);
    return found != NearestValue::kNone ? entries_[map][found] : nullptr;
  }

 private:
  std::vector<const RuleTrial::Values::value_type*> entries_[2];
  std::optional<NearestValue> index_[2];
};

Finding NoItemHasTheKey(const RuleTrial& trial, const NearestValues& nearestValues,
                        const Effect& effect) {
  const char* keyName = kKeyNames[static_cast<int>(effect.map)];
  const auto& values = trial.Counted().values[static_cast<int>(effect.map)];
  std::string message = "the rule acts on nothing: no item of " + TheModels(trial) + " has " +
                        std::string(keyName) + " " + KOLVQuoted(effect.key);
  if (values.empty()) {
    message += " (no item has " + KOLVWithArticle(keyName) + " at all)";
  } else if (const auto* nearest =
                 nearestValues.Find(static_cast<std::size_t>(effect.map), effect.key)) {
    message += ": did you mean " + KOLVQuoted(nearest->first) + " (" +
               Carrying(trial, nearest->second) + ")?";
  }
  return At(trial, effect, KOLVFindingKind::kMatchesNoItem, message);
}

// Whether any item has an own or generic attribute called `name`.
bool AnyItemHas(const RuleTrial::Census& census, const std::string& name) {
  return census.ownNames.count(name) != 0 || census.genericNames.count(name) != 0;
}

void SelectorFindings(const RuleTrial& trial, const Effect& effect,
                      std::vector<Finding>& findings) {
  const std::string under = " of the " + Items(effect.keyed.count) + " with " +
                            kKeyNames[static_cast<int>(effect.map)] + " " + KOLVQuoted(effect.key) +
                            InModels(trial);
  bool eachMatches = true;
  for (std::size_t i = 0; i < effect.selectors.size(); ++i) {
    if (effect.selectorMatches[i] != 0) {
      continue;
    }
    eachMatches = false;
    const auto& [name, value] = effect.selectors[i];
    const std::string why =
        AnyItemHas(trial.Counted(), name)
            ? "none" + under + " has " + KOLVVisibleText(name) + "=" + KOLVQuoted(value)
            : "no item of " + TheModels(trial) + " has an attribute or generic attribute named " +
                  KOLVQuoted(name);
    findings.push_back(At(trial, effect, KOLVFindingKind::kSelectorMatchesNothing,
                          "the rule acts on nothing: its selector " + KOLVVisibleText(name) + "=" +
                              KOLVQuoted(value) + " matches no item: " + why));
  }
  if (eachMatches) {
    findings.push_back(At(trial, effect, KOLVFindingKind::kSelectsNothing,
                          "the rule acts on nothing: each selector matches some, but none" + under +
                              " has them all"));
  }
}

void ExclusionFindings(const RuleTrial& trial, const Effect& effect,
                       std::vector<Finding>& findings) {
  for (std::size_t i = 0; i < effect.excluded.size(); ++i) {
    if (effect.excluded[i].count == 0 && effect.hits.count != 0) {
      Finding finding = At(trial, effect, KOLVFindingKind::kExclusionNeverExcludes,
                           effect.GroupName(i) + " of the rule keeps no item out of the " +
                               Items(effect.hits.count) + " it merges" + InModels(trial));
      if (i < effect.groupPositions.size() && effect.groupPositions[i].line != 0) {
        finding.line = effect.groupPositions[i].line;  // at the Exclusion itself
        finding.column = effect.groupPositions[i].column;
      }
      findings.push_back(std::move(finding));
    }
  }
}

Finding Overlap(const RuleTrial& trial, const Effect& effect) {
  const Effect& winner = *effect.shadowedBy;
  return At(trial, effect, KOLVFindingKind::kRulesOverlap,
            "the rule also selects " + Items(effect.shadowed.count) + InModels(trial) +
                " (the first " + KOLVVisibleText(effect.shadowed.firstIds.front()) + ") that the " +
                hostrules::OperationName(winner.rule->GetOperation()) + " rule under S3DType " +
                KOLVQuoted(winner.key) +
                (winner.line != 0 ? " at line " + std::to_string(winner.line) : std::string()) +
                " takes: the S3DType map is looked up first, so that rule wins");
}

}  // namespace

std::vector<KOLVAdvMergeFinding> ModelFindings::Of(const RuleTrial& trial) {
  std::vector<Finding> findings;
  const NearestValues nearestValues(trial);
  for (const Effect& effect : trial.Effects()) {
    if (effect.keyed.count == 0) {
      findings.push_back(NoItemHasTheKey(trial, nearestValues, effect));
    } else if (effect.hits.count == 0 && effect.shadowed.count == 0) {
      const unsigned long long excluded = effect.ExcludedCount();
      if (excluded != 0) {
        findings.push_back(At(trial, effect, KOLVFindingKind::kExcludedAll,
                              "the rule acts on nothing: its exclusion groups keep out every one "
                              "of the " +
                                  Items(excluded) + " it selects" + InModels(trial)));
      } else {
        SelectorFindings(trial, effect, findings);
      }
    }
    ExclusionFindings(trial, effect, findings);
    if (effect.shadowed.count != 0 && effect.shadowedBy != nullptr) {
      findings.push_back(Overlap(trial, effect));
    }
  }
  return findings;
}

KOLVAdvMergeFinding ModelFindings::Unreadable(const std::string& path, const std::string& why) {
  Finding finding = KOLVFindingOf(KOLVFindingKind::kModelUnreadable);
  finding.file = path;
  finding.message = "the model cannot be read: " + why;
  return finding;
}

KOLVAdvMergeFinding ModelFindings::NotAModel(const std::string& path, const std::string& why) {
  Finding finding = Unreadable(path, why);
  finding.message = "no plant model: " + why;
  return finding;
}
