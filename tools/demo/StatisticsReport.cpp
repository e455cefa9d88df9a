/*
 * Turns a statistics store, and optionally a rule trial, into a self-contained set of figures, and
 * adds several such sets up into one for a plant. The constructor copies typed and untyped counts,
 * options and failures out of the store, then takes the merged, collapsed and rule data from the
 * trial if there is one. OfPlant works on finished reports instead of stores: it sums their
 * tallies by type, but takes everything about rules from the plant's trial. Ordered maps serve as
 * intermediates throughout, so types and failures that pass through them come out ascending and
 * without duplicates. Rows by type, rules by line and the formatted time are computed from the
 * stored figures at each call.
 */
#include "StatisticsReport.h"

#include <algorithm>
#include <iomanip>
#include <map>
#include <sstream>

namespace {

using TypeTally = unsigned long long (KOLVObjectInfoData::*)(
    std::vector<KOLVString>&, std::vector<unsigned long long>&) const;
using Counter = void (KOLVObjectInfoData::*)(int&) const;

// The two member pointers choose which tally is read, so one function serves the read, created and
// discarded objects. The tally getter fills two parallel vectors: counts[i] belongs to types[i],
// so counts must be at least as long as types.
StatisticsReport::SourceCount CountOf(const KOLVObjectInfoData& data, TypeTally tally,
                                      Counter untyped) {
  std::vector<KOLVString> types;
  std::vector<unsigned long long> counts;
  (data.*tally)(types, counts);
  StatisticsReport::SourceCount count;
  for (std::size_t i = 0; i < types.size(); ++i) {
    count.byType.emplace_back(types[i].ToUTF8(), counts[i]);
  }
  (data.*untyped)(count.untyped);
  return count;
}

// The items of one fate by class; those without a class count as untyped.
StatisticsReport::SourceCount CountOf(const RuleTrial& trial, RuleTrial::Fate fate) {
  StatisticsReport::SourceCount count;
  for (const auto& [type, n] : trial.ByClass(fate)) {
    // An empty class name never becomes an entry of byType; its items go to the untyped counter,
    // so Total() still includes them.
    if (type.empty()) {
      count.untyped += static_cast<int>(n);
    } else {
      count.byType.emplace_back(type, n);
    }
  }
  return count;
}

int Value(const KOLVObjectInfoData& data, Counter counter) {
  int value = 0;
  (data.*counter)(value);
  return value;
}

// The sum of the counts of several models, by type in ascending order.
StatisticsReport::SourceCount SumOf(
    const std::vector<const StatisticsReport::SourceCount*>& counts) {
  // The map both adds up equal types and sorts them: {A: 2, C: 1} and {A: 3, B: 4} give {A: 5, B:
  // 4, C: 1}. Untyped counts are summed apart and may lower one another when some are negative.
  std::map<std::string, unsigned long long> byType;
  StatisticsReport::SourceCount sum;
  for (const StatisticsReport::SourceCount* count : counts) {
    for (const auto& [type, n] : count->byType) {
      byType[type] += n;
    }
    sum.untyped += count->untyped;
  }
  sum.byType.assign(byType.begin(), byType.end());
  return sum;
}

}  // namespace

unsigned long long StatisticsReport::SourceCount::TypedSum() const {
  unsigned long long sum = 0;
  for (const auto& entry : byType) {
    sum += entry.second;
  }
  return sum;
}

// Chooses between signed and unsigned arithmetic so that a large typed sum isn't forced into a
// signed type. With typed 10, an untyped of 4 gives 14, and one of -3 gives lowered = 3 and 7.
nlohmann::ordered_json StatisticsReport::SourceCount::Total() const {
  const unsigned long long typed = TypedSum();
  if (untyped >= 0) {
    return typed + static_cast<unsigned long long>(untyped);
  }
  // -(untyped) as unsigned, also for the lowest int.
  const unsigned long long lowered = 0ULL - static_cast<unsigned long long>(untyped);
  if (typed >= lowered) {
    return typed - lowered;
  }
  // Only reached when the total is below zero: typed 2 and untyped -5 give lowered = 5 and the
  // result -3. The difference is at most the magnitude of the lowest int, so it fits in a long
  // long before it is negated.
  return -static_cast<long long>(lowered - typed);
}

StatisticsReport::StatisticsReport(KOLVObjectInfoData& data, const RuleTrial* trial,
                                   const std::vector<IdleRule>& unfiled)
    : sourceFile_(data.GetSourceFilePath().GetPath().ToUTF8()),
      translationType_(data.GetTranslationType().ToUTF8()),
      startNanoseconds_(data.GetTranslationStartTime().time_since_epoch().count()),
      totalSeconds_(data.GetTotalTranslationTime().count()),
      read_(CountOf(data, &KOLVObjectInfoData::GetSourceRealObjectGroupCounts,
                    &KOLVObjectInfoData::GetSourceRealObjectCount)),
      created_(CountOf(data, &KOLVObjectInfoData::GetSourceCreatedObjectGroupCounts,
                       &KOLVObjectInfoData::GetSourceCreatedObjectCount)),
      discarded_(CountOf(data, &KOLVObjectInfoData::GetSourceDiscardedObjectGroupCounts,
                         &KOLVObjectInfoData::GetSourceDiscardedObjectCount)),
      products_(Value(data, &KOLVObjectInfoData::GetTargetProductCount)),
      productInstances_(Value(data, &KOLVObjectInfoData::GetTargetProductInstanceCount)),
      geometryObjects_(Value(data, &KOLVObjectInfoData::GetTargetGeometryObjectCount)) {
  int extensions = 0;
  data.GetNumberOfSrcFileExtensions(extensions);
  for (int i = 0; i < extensions; ++i) {
    KOLVString extension;
    data.GetSrcFileExtensionAt(i, extension);
    extensions_.push_back(extension.ToUTF8());
  }
  for (int i = 0; i < data.GetNumberOfOptions(); ++i) {
    const auto& [option, value] = data.GetOptionAt(i);
    options_.emplace_back(option.ToUTF8(), value.ToUTF8());
  }
  KOLVObjectInfoData::FailureMap failures;
  data.GetPIDAndKOReasonMap(failures);
  std::map<std::string, std::string> byPid;  // the store keys failures by reason
  for (const auto& [reason, pid] : failures) {
    // emplace leaves an existing entry alone, so a PID listed under several reasons keeps the
    // first one met and appears once.
    byPid.emplace(pid.ToUTF8(), reason.ToUTF8());
  }
  for (auto& [pid, reason] : byPid) {
    failures_.push_back({pid, reason});
  }
  // Without a trial these members stay empty, and the empty rulesFile_ is what makes RulesTried()
  // return false.
  if (trial != nullptr) {
    merged_ = CountOf(*trial, RuleTrial::Fate::kMerged);
    collapsed_ = CountOf(*trial, RuleTrial::Fate::kCollapsed);
    rulesFile_ = trial->RulesFile();
    rules_ = trial->Effects();
    unfiled_ = unfiled;
    // While the trial lives: a rule's shadowedBy points into it.
    idle_ = IdleRule::All(trial->Effects(), unfiled_);
  }
}

StatisticsReport StatisticsReport::OfPlant(const std::vector<const StatisticsReport*>& models,
                                           const RuleTrial* plant) {
  StatisticsReport sum;
  const auto counts = [&models](SourceCount StatisticsReport::*field) {
    std::vector<const SourceCount*> counts;
    for (const StatisticsReport* model : models) {
      counts.push_back(&(model->*field));
    }
    return SumOf(counts);
  };
  sum.read_ = counts(&StatisticsReport::read_);
  sum.created_ = counts(&StatisticsReport::created_);
  sum.discarded_ = counts(&StatisticsReport::discarded_);
  // A PID that failed in several models is listed once, with the reason from the earliest of them.
  // The model rows below count their own failures, so their sum can exceed the size of the plant's
  // list.
  std::map<std::string, std::string> byPid;
  for (const StatisticsReport* model : models) {
    sum.products_ += model->products_;
    sum.productInstances_ += model->productInstances_;
    sum.geometryObjects_ += model->geometryObjects_;
    // This adds up the models' own translation times; it isn't the time from the first start to
    // the last end.
    sum.totalSeconds_ += model->totalSeconds_;
    for (const Failure& failure : model->failures_) {
      byPid.emplace(failure.pid, failure.reason);
    }
    for (const std::string& extension : model->extensions_) {
      // The linear search keeps the extensions in order of first appearance, which a set would
      // lose.
      if (std::find(sum.extensions_.begin(), sum.extensions_.end(), extension) ==
          sum.extensions_.end()) {
        sum.extensions_.push_back(extension);
      }
    }
    sum.models_.push_back({model->sourceFile_, model->read_.Total(), model->created_.Total(),
                           model->discarded_.Total(), model->failures_.size()});
  }
  for (auto& [pid, reason] : byPid) {
    sum.failures_.push_back({pid, reason});
  }
  if (!models.empty()) {
    // The models of one run share the translation type and the options (the rules file).
    sum.translationType_ = models.front()->translationType_;
    sum.options_ = models.front()->options_;
    sum.startNanoseconds_ = models.front()->startNanoseconds_;
  }
  if (plant != nullptr) {
    // Merged and collapsed counts come from the plant's trial and not from the models' reports;
    // adding those as well would count items twice.
    sum.merged_ = CountOf(*plant, RuleTrial::Fate::kMerged);
    sum.collapsed_ = CountOf(*plant, RuleTrial::Fate::kCollapsed);
    sum.rulesFile_ = plant->RulesFile();
    sum.rules_ = plant->Effects();
    // One rules file serves every model: the first model's unfiled Merge elements are all's.
    if (!models.empty()) {
      sum.unfiled_ = models.front()->unfiled_;
    }
    sum.idle_ = IdleRule::All(plant->Effects(), sum.unfiled_);
  }
  return sum;
}

// Each tally writes its own field of the row for a type, and the row is created on first sight
// with zeros. A type read 5 times and merged twice, absent elsewhere, gives 5, 0, 0, 2, 0. Untyped
// objects have no row, so the columns can differ from the totals.
std::vector<StatisticsReport::TypeRow> StatisticsReport::TypeRows() const {
  std::map<std::string, TypeRow> rows;
  const std::pair<const SourceCount*, unsigned long long TypeRow::*> tallies[] = {
      {&read_, &TypeRow::read},
      {&created_, &TypeRow::created},
      {&discarded_, &TypeRow::discarded},
      {&merged_, &TypeRow::merged},
      {&collapsed_, &TypeRow::collapsed}};
  for (const auto& [count, field] : tallies) {
    for (const auto& [type, n] : count->byType) {
      TypeRow& row = rows[type];
      row.type = type;
      row.*field = n;
    }
  }
  std::vector<TypeRow> ordered;
  for (auto& entry : rows) {
    ordered.push_back(entry.second);
  }
  return ordered;
}

// Converts seconds to milliseconds with three decimals: 1.5 gives "1500.000 ms".
std::string StatisticsReport::TranslationTime() const {
  std::ostringstream time;
  time << std::fixed << std::setprecision(3) << totalSeconds_ * 1000.0 << " ms";
  return time.str();
}

// The pointers lead into this report's own rules_, so they are valid only while the report lives
// and isn't assigned to.
std::vector<const RuleTrial::Effect*> StatisticsReport::RulesByLine() const {
  std::vector<const RuleTrial::Effect*> ordered;
  for (const RuleTrial::Effect& rule : rules_) {
    ordered.push_back(&rule);
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto* a, const auto* b) { return a->line < b->line; });
  return ordered;
}

// The separator goes before an ID once something has been joined: "a" and "b" with ", " give "a,
// b", and no IDs give an empty string.
std::string StatisticsReport::FirstIds(const RuleTrial::Items& items, const char* separator) {
  std::string joined;
  for (const std::string& id : items.firstIds) {
    joined += (joined.empty() ? "" : separator) + id;
  }
  return joined;
}
