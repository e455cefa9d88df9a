/*
 * Compares the statistics documents of two runs and keeps what differs in sections: one for the
 * whole run or plant and, for a plant, one for each model path found in either document. The
 * constructor does all the comparing, through Compare for rules, figures, class tallies and
 * failures and CompareItems for the fates of single items. Count, Lines and ToJson only read the
 * finished sections. Lines shortens long lists, while Count and ToJson take in every recorded
 * change.
 */
#include "StatisticsComparison.h"

#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

#include "KOLVVisibleText.h"

namespace {

using Document = StatisticsDocument;
using Number = StatisticsDocument::Number;
using Json = nlohmann::ordered_json;

// A negative number is wrapped in unsigned arithmetic and then cast: magnitude 5 becomes 2^64 - 5
// and so -5, and 2^63 still fits as the lowest int64. Beyond that the number goes out as text,
// since the cast would turn it into another value.
Json JsonOf(const Number& number) {
  if (!number.negative) {
    return number.magnitude;
  }
  return number.magnitude <= (std::uint64_t{1} << 63)
             ? Json(static_cast<std::int64_t>(0 - number.magnitude))
             : Json(number.Text());
}

Json JsonOf(const std::optional<Document::Rule>& rule) {
  if (!rule) {
    return nullptr;
  }
  return {{"operation", rule->operation},
          {"hits", JsonOf(rule->hits)},
          {"excluded", JsonOf(rule->excluded)}};
}

// "merged by ComponentClass "Nozzle"", "converted, kept out by ...", "converted".
std::string FateOf(const Document::Item& item) {
  // CompareItems compares these texts, so an item that keeps its fate but under another rule
  // counts as changed. A rule on a converted item is one that kept it out, hence the other
  // wording.
  if (item.rule.empty()) {
    return item.fate;
  }
  return item.fate + (item.fate == "converted" ? ", kept out by " : " by ") + item.rule;
}

// The IDs of an item list with each ID's place among the items of that ID: an ID that a
// model holds twice is matched first with first.
using Places = std::unordered_map<std::string, std::vector<std::size_t>>;
Places PlacesOf(const std::vector<Document::Item>& items) {
  Places places;
  for (std::size_t i = 0; i < items.size(); ++i) {
    places[items[i].id].push_back(i);
  }
  return places;
}

// "..., and 3 more" when `shown` of `count` are shown.
std::string More(std::size_t shown, std::size_t count, const std::string& what) {
  return shown < count ? " and " + std::to_string(count - shown) + " more" + what : "";
}

}  // namespace

StatisticsComparison::StatisticsComparison(const Document& before, const Document& after) {
  if (before.plant != after.plant) {
    throw std::runtime_error("one document is of a plant of several models, the other is not");
  }
  Section& first = sections_.emplace_back();
  first.label = before.plant ? "plant" : "";
  // The sums of a plant are compared without items, since its items are compared model by model
  // below; a single run has no such sections and compares its items here.
  Compare(first, before.sums, after.sums, !before.plant);
  if (!before.plant) {
    return;
  }
  std::map<std::string, const Document::Model*> was, is;
  for (const Document::Model& model : before.models) {
    // emplace keeps the first model of a path that a document lists twice; a later one takes no
    // part in the comparison. The pointers refer into the caller's documents and are used only
    // within this constructor.
    was.emplace(model.path, &model);
  }
  for (const Document::Model& model : after.models) {
    is.emplace(model.path, &model);
  }
  std::set<std::string> paths;
  for (const auto* models : {&was, &is}) {
    for (const auto& entry : *models) {
      paths.insert(entry.first);
    }
  }
  // Sections follow the sorted paths, not the order of either document. Each path comes from at
  // least one of the maps, so at most one of the two lookups below fails.
  for (const std::string& path : paths) {
    Section section;
    section.label = path;
    section.model = true;
    const auto old = was.find(path);
    const auto now = is.find(path);
    // The order of these tests matters: the figures may be looked at only once both models are
    // found. When neither run translated the model, no branch applies and the section stays
    // without changes.
    if (old == was.end() || now == is.end()) {
      section.status = old == was.end() ? "new model" : "model gone";
    } else if (old->second->figures.has_value() != now->second->figures.has_value()) {
      section.status = now->second->figures ? "translated now" : "not translated now";
    } else if (now->second->figures) {
      Compare(section, *old->second->figures, *now->second->figures, true);
    }
    sections_.push_back(std::move(section));
  }
}

void StatisticsComparison::Compare(Section& section, const Document::Figures& before,
                                   const Document::Figures& after, bool items) {
  std::set<std::string> rules;
  for (const auto* figures : {&before, &after}) {
    for (const auto& entry : figures->rules) {
      rules.insert(entry.first);
    }
  }
  for (const std::string& name : rules) {
    RuleChange change{name, std::nullopt, std::nullopt};
    const auto old = before.rules.find(name);
    const auto now = after.rules.find(name);
    if (old != before.rules.end()) {
      change.before = old->second;
    }
    if (now != after.rules.end()) {
      change.after = now->second;
    }
    // A side that lacks the rule is tested first, since the later terms dereference both
    // optionals. At least one side is set, as each name came from one of the two maps.
    if (!change.before || !change.after || change.before->operation != change.after->operation ||
        change.before->hits != change.after->hits ||
        change.before->excluded != change.after->excluded) {
      section.rules.push_back(std::move(change));
    }
  }
  for (int i = 0; i < Document::kTallies; ++i) {
    if (before.totals[i] != after.totals[i]) {
      section.figures.push_back(
          {std::string(Document::kTallyNames[i]) + " total", before.totals[i], after.totals[i]});
    }
  }
  for (int i = 0; i < Document::kTargets; ++i) {
    if (before.targets[i] != after.targets[i]) {
      section.figures.push_back({Document::kTargetNames[i], before.targets[i], after.targets[i]});
    }
  }
  // Both maps in the order of their classes, at once: no class is copied but those changed.
  auto old = before.byClass.begin();
  auto now = after.byClass.begin();
  // Stands in for the side that lacks a class, so a new or gone class whose tallies all equal the
  // default ones is not reported.
  const Document::ClassTallies none;
  // Needs both maps to order their keys by <. With classes A, C before and B, C after, the rounds
  // are A against none, none against B, then C against C. When neither flag is set the keys are
  // equal and both iterators advance.
  while (old != before.byClass.end() || now != after.byClass.end()) {
    const bool oldFirst =
        now == after.byClass.end() || (old != before.byClass.end() && old->first < now->first);
    const bool nowFirst =
        old == before.byClass.end() || (now != after.byClass.end() && now->first < old->first);
    const std::string& type = oldFirst ? old->first : now->first;
    const Document::ClassTallies& was = nowFirst ? none : old->second;
    const Document::ClassTallies& is = oldFirst ? none : now->second;
    ClassChange change;
    for (int i = 0; i < Document::kTallies; ++i) {
      if (was.counts[i] != is.counts[i]) {
        change.tallies.push_back({i, was.counts[i], is.counts[i]});
      }
    }
    if (!change.tallies.empty()) {
      change.type = type;
      section.classes.push_back(std::move(change));
    }
    old = nowFirst ? old : std::next(old);
    now = oldFirst ? now : std::next(now);
  }
  for (const auto& failure : before.failures) {
    if (after.failures.count(failure) == 0) {
      section.failures.push_back({failure.first, failure.second, true});
    }
  }
  for (const auto& failure : after.failures) {
    if (before.failures.count(failure) == 0) {
      section.failures.push_back({failure.first, failure.second, false});
    }
  }
  if (items) {
    CompareItems(section, before, after);
  }
}

void StatisticsComparison::CompareItems(Section& section, const Document::Figures& before,
                                        const Document::Figures& after) {
  if (!before.itemsListed || !after.itemsListed) {
    section.itemsNote = std::string("the ") + (before.itemsListed ? "new" : "earlier") +
                        " document lists no items: the items whose fate changed are not known";
    return;
  }
  // Past a list's end the other list's items are not judged: they may be in the model.
  const bool whole = before.itemsNotListed == Number() && after.itemsNotListed == Number();
  if (!whole) {
    section.itemsNote = "only the items listed in both documents are compared";
  }
  const Places was = PlacesOf(before.items);
  std::map<std::pair<std::string, std::string>, std::size_t> groups;  // to place in items
  const auto add = [&](const std::string& old, const std::string& now, const std::string& id) {
    // emplace adds the next free index for a pair of fates not seen yet and otherwise finds the
    // index of its group. Groups thus stand in the order they first appear, and an index stays
    // valid while section.items grows.
    const auto found = groups.emplace(std::make_pair(old, now), section.items.size());
    if (found.second) {
      section.items.push_back({old, now, {}});
    }
    section.items[found.first->second].ids.push_back(id);
  };
  std::unordered_map<std::string, std::size_t> matched;  // by ID, the old items matched
  for (const Document::Item& item : after.items) {
    const auto places = was.find(item.id);
    // `next` counts how many old items of this ID are used up. If the old list holds an ID at
    // places 0 and 4 and the new one holds it three times, the first two pair with 0 and 4, and
    // the third has no partner.
    std::size_t& next = matched[item.id];
    if (places != was.end() && next < places->second.size()) {
      const Document::Item& old = before.items[places->second[next++]];
      const std::string oldFate = FateOf(old);
      const std::string newFate = FateOf(item);
      if (oldFate != newFate) {
        add(oldFate, newFate, item.id);
      }
    } else if (whole) {
      // Reached only with complete lists; otherwise an item without a partner may just lie past
      // the end of the old list and is passed over.
      add("not in the model", FateOf(item), item.id);
    }
  }
  if (!whole) {
    return;
  }
  // Old items that found no partner above are gone from the model: of an ID with 3 old places and
  // 1 match, the second and third are added. An ID that the new list lacks has no entry in
  // `matched`, so all its places are.
  for (const auto& [id, places] : was) {
    const std::size_t seen = matched.count(id) != 0 ? matched[id] : 0;
    for (std::size_t i = seen; i < places.size(); ++i) {
      add(FateOf(before.items[places[i]]), "not in the model", id);
    }
  }
}

// Counts single changes, not printed lines: a class with 2 changed tallies and a group of 5 items
// make 7. An itemsNote does not count, so 0 can also mean that items were not compared.
std::size_t StatisticsComparison::Count() const {
  std::size_t count = 0;
  for (const Section& section : sections_) {
    count += (section.status.empty() ? 0 : 1) + section.rules.size() + section.figures.size() +
             section.failures.size();
    for (const ClassChange& change : section.classes) {
      count += change.tallies.size();
    }
    for (const ItemGroup& group : section.items) {
      count += group.ids.size();
    }
  }
  return count;
}

std::vector<std::string> StatisticsComparison::Lines() const {
  std::vector<std::string> lines;
  for (const Section& section : sections_) {
    for (std::string& line : LinesOf(section)) {
      lines.push_back(section.label.empty() ? std::move(line)
                                            : KOLVVisibleText(section.label) + ": " + line);
    }
  }
  return lines;
}

std::vector<std::string> StatisticsComparison::LinesOf(const Section& section) {
  std::vector<std::string> lines;
  if (!section.status.empty()) {
    lines.push_back(section.status);
  }
  // Each kind of change, kLinesShown at most, then a line that counts the others.
  const auto capped = [&lines](std::size_t count, const std::string& what, auto line) {
    // `line` is called only for the entries shown. With kLinesShown + 3 rules, the closing line
    // reads "... and 3 more rules".
    for (std::size_t i = 0; i < count && i < kLinesShown; ++i) {
      lines.push_back(line(i));
    }
    if (count > kLinesShown) {
      lines.push_back("..." + More(kLinesShown, count, " " + what));
    }
  };
  const auto ruleText = [](const Document::Rule& rule) {
    return rule.operation + ": " + rule.hits.Text() + " hits, " + rule.excluded.Text() +
           " excluded";
  };
  capped(section.rules.size(), "rules", [&](std::size_t i) {
    const RuleChange& change = section.rules[i];
    const std::string name = KOLVVisibleText(change.rule);
    if (!change.after) {
      return "rule gone: " + name + " (was " + ruleText(*change.before) + ")";
    }
    if (!change.before) {
      return "new rule: " + name + " (" + ruleText(*change.after) + ")";
    }
    std::string line = "rule " + name + ":";
    const char* separator = " ";
    if (change.before->operation != change.after->operation) {
      line += separator + change.before->operation + " -> " + change.after->operation;
      separator = ", ";
    }
    // Only the fields that differ are named, and the separator turns from a space to a comma after
    // the first: "rule X: hits 3 -> 5, excluded 0 -> 1".
    for (const auto& [field, was, is] :
         {std::make_tuple("hits", change.before->hits, change.after->hits),
          std::make_tuple("excluded", change.before->excluded, change.after->excluded)}) {
      if (was != is) {
        line += separator + std::string(field) + " " + was.Text() + " -> " + is.Text();
        separator = ", ";
      }
    }
    return line;
  });
  capped(section.figures.size(), "figures", [&](std::size_t i) {
    const Change& change = section.figures[i];
    return change.name + ": " + change.before.Text() + " -> " + change.after.Text();
  });
  capped(section.classes.size(), "classes", [&](std::size_t i) {
    const ClassChange& change = section.classes[i];
    std::string line = "class " + KOLVVisibleText(change.type) + ":";
    const char* separator = " ";
    for (const TallyChange& tally : change.tallies) {
      line += separator + std::string(Document::kTallyNames[tally.tally]) + " " +
              tally.before.Text() + " -> " + tally.after.Text();
      separator = ", ";
    }
    return line;
  });
  capped(section.failures.size(), "failures", [&](std::size_t i) {
    const FailureChange& change = section.failures[i];
    return std::string(change.gone ? "failure gone: " : "new failure: ") +
           KOLVVisibleText(change.pid) + " (" + KOLVVisibleText(change.reason) + ")";
  });
  capped(section.items.size(), "groups of items", [&](std::size_t i) {
    const ItemGroup& group = section.items[i];
    std::string line = std::to_string(group.ids.size()) +
                       (group.ids.size() == 1 ? " item " : " items ") +
                       KOLVVisibleText(group.before) + " -> " + KOLVVisibleText(group.after) + ":";
    // kIdsShown caps the IDs within one group, while the number at the start of the line counts
    // all of them; with kIdsShown + 2 IDs the line ends in "and 2 more".
    for (std::size_t id = 0; id < group.ids.size() && id < kIdsShown; ++id) {
      line += (id == 0 ? " " : ", ") + KOLVVisibleText(group.ids[id]);
    }
    return line + More(kIdsShown, group.ids.size(), "");
  });
  if (!section.itemsNote.empty()) {
    lines.push_back("items: " + section.itemsNote);
  }
  return lines;
}

// Nothing is capped here and the texts go in as they are, without KOLVVisibleText. Class changes
// are flattened to one entry per changed tally, as Count counts them; an unchanged section is
// still listed, with empty arrays.
nlohmann::ordered_json StatisticsComparison::ToJson() const {
  Json sections = Json::array();
  for (const Section& section : sections_) {
    Json rules = Json::array();
    for (const RuleChange& change : section.rules) {
      rules.push_back({{"rule", change.rule},
                       {"before", JsonOf(change.before)},
                       {"after", JsonOf(change.after)}});
    }
    Json figures = Json::array();
    for (const Change& change : section.figures) {
      figures.push_back({{"figure", change.name},
                         {"before", JsonOf(change.before)},
                         {"after", JsonOf(change.after)}});
    }
    Json classes = Json::array();
    for (const ClassChange& change : section.classes) {
      for (const TallyChange& tally : change.tallies) {
        classes.push_back({{"type", change.type},
                           {"tally", Document::kTallyNames[tally.tally]},
                           {"before", JsonOf(tally.before)},
                           {"after", JsonOf(tally.after)}});
      }
    }
    Json failures = Json::array();
    for (const FailureChange& change : section.failures) {
      failures.push_back({{"pid", change.pid},
                          {"reason", change.reason},
                          {"change", change.gone ? "gone" : "new"}});
    }
    Json items = Json::array();
    for (const ItemGroup& group : section.items) {
      items.push_back({{"before", group.before}, {"after", group.after}, {"ids", group.ids}});
    }
    Json entry = {{"part", section.model ? "model" : section.label.empty() ? "run" : "plant"}};
    if (section.model) {
      entry["path"] = section.label;
    }
    if (!section.status.empty()) {
      entry["status"] = section.status;
    }
    entry.update({{"rules", rules},
                  {"figures", figures},
                  {"classes", classes},
                  {"failures", failures},
                  {"items", items}});
    if (!section.itemsNote.empty()) {
      entry["itemsNote"] = section.itemsNote;
    }
    sections.push_back(entry);
  }
  return {{"changes", Count()}, {"parts", sections}};
}
