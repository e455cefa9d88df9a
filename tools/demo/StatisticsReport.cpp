#include "StatisticsReport.h"

#include <algorithm>
#include <iomanip>
#include <map>
#include <sstream>

#include "KOLVVisibleText.h"
#include "MarkupEscaped.h"

namespace {

using Tally = std::vector<std::pair<std::string, unsigned long long>>;
using TypeTally = unsigned long long (KOLVObjectInfoData::*)(
    std::vector<KOLVString>&, std::vector<unsigned long long>&) const;
using Counter = void (KOLVObjectInfoData::*)(int&) const;
using TitledTally = std::pair<const char*, const Tally*>;  // "Read", the read objects by type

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

// Most frequent type first; ties keep the ascending order of type.
Tally ByCount(Tally tally) {
  std::stable_sort(tally.begin(), tally.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return tally;
}

std::string TextOf(const nlohmann::ordered_json& number) {
  return number.dump();
}

// The report's value column: labels shorter than this are padded to it.
constexpr std::size_t kValueColumn = 20;
// The longest class name a tally shows whole, in characters; a longer one is shortened.
constexpr std::size_t kLongestName = 40;
const char kShortened[] = "...";

// The characters of a UTF-8 text: every byte but the continuation bytes of a sequence.
std::size_t Characters(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The text cut to at most kLongestName characters, on a character boundary, the cut marked.
std::string Shortened(const std::string& text) {
  if (Characters(text) <= kLongestName) {
    return text;
  }
  const std::size_t kept = kLongestName - (sizeof kShortened - 1);
  std::size_t end = 0;
  for (std::size_t characters = 0; end < text.size(); ++end) {
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && characters++ == kept) {
      break;
    }
  }
  return text.substr(0, end) + kShortened;
}

// A label already made visible, padded to `column` characters, or followed by two spaces
// when it is as wide or wider, then the value.
void PrintShown(std::ostream& out, const std::string& shown, std::size_t column,
                const std::string& value) {
  const std::size_t width = Characters(shown);
  out << "  " << shown << std::string(width < column ? column - width : 2, ' ')
      << KOLVVisibleText(value) << "\n";
}

void PrintLine(std::ostream& out, const std::string& label, const std::string& value) {
  PrintShown(out, KOLVVisibleText(label), kValueColumn, value);
}

// "30  (29 by type, 1 without a type)": the store keeps typed and untyped objects apart.
void PrintSourceCount(std::ostream& out, const std::string& label,
                      const StatisticsReport::SourceCount& count) {
  PrintLine(out, label,
            TextOf(count.Total()) + "  (" + std::to_string(count.TypedSum()) + " by type, " +
                std::to_string(count.untyped) + " without a type)");
}

// The column of the counts of every tally shown: after the longest name (shortened past
// kLongestName) and two spaces, never left of the report's value column, so that the counts
// of all classes stand in one column.
std::size_t CountColumn(const std::vector<TitledTally>& tallies) {
  std::size_t column = kValueColumn;
  for (const auto& tally : tallies) {
    for (const auto& entry : *tally.second) {
      column = std::max(column, Characters(Shortened(KOLVVisibleText(entry.first))) + 2);
    }
  }
  return column;
}

void PrintTally(std::ostream& out, const std::string& title, const Tally& tally,
                std::size_t column) {
  out << title << " by type, most first\n";
  for (const auto& [type, count] : ByCount(tally)) {
    PrintShown(out, Shortened(KOLVVisibleText(type)), column, std::to_string(count));
  }
}

std::string Joined(const std::vector<std::string>& texts, const char* separator) {
  std::string joined;
  for (const std::string& text : texts) {
    joined += (joined.empty() ? "" : separator) + text;
  }
  return joined;
}

std::string IdList(const RuleTrial::Items& items) {
  std::string text;
  for (const std::string& id : items.firstIds) {
    text += (text.empty() ? ": " : ", ") + KOLVVisibleText(id);
  }
  return text + (items.count > items.firstIds.size() ? ", ..." : "");
}

const char* PastTense(KOLVAdvMerge::operation_t operation) {
  switch (operation) {
    case KOLVAdvMerge::OP_MERGE:
      return "merged";
    case KOLVAdvMerge::OP_COLLAPSE:
      return "collapsed";
    case KOLVAdvMerge::OP_DISCARD:
      return "discarded";
    default:
      return "taken";
  }
}

// In the order of the file: 'line 7  merge  S3DType "Pipe": 2 merged: L-1001-1, L-1001-3',
// then what each exclusion group kept out.
// Over a plant, also the models each rule acted in.
void PrintRules(std::ostream& out, const std::string& ofFile,
                const std::vector<RuleTrial::Effect>& rules,
                const std::vector<std::string>& models) {
  std::vector<const RuleTrial::Effect*> ordered;
  for (const RuleTrial::Effect& rule : rules) {
    ordered.push_back(&rule);
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto* a, const auto* b) { return a->line < b->line; });
  out << "Effect of each rule" << KOLVVisibleText(ofFile) << "\n";
  std::size_t idle = 0;
  for (const RuleTrial::Effect* rule : ordered) {
    const auto operation = rule->rule->GetOperation();
    out << "  line " << rule->line << "  " << hostrules::OperationName(operation) << "  "
        << hostrules::MapName(rule->map) << " \"" << KOLVVisibleText(rule->key)
        << "\": " << rule->hits.count << " " << PastTense(operation) << IdList(rule->hits) << "\n";
    for (std::size_t i = 0; i < rule->excluded.size(); ++i) {
      out << "    " << rule->GroupName(i) << " kept out " << rule->excluded[i].count
          << IdList(rule->excluded[i]) << "\n";
    }
    if (!models.empty() && !rule->actedIn.empty()) {
      out << "    acted in " << rule->actedIn.size() << " of " << models.size() << " models:";
      for (const std::size_t model : rule->actedIn) {
        out << " " << KOLVVisibleText(models[model]);
      }
      out << "\n";
    }
    idle += rule->hits.count == 0 ? 1 : 0;
  }
  out << "Rules that acted on nothing (" << idle << ")\n";
  for (const RuleTrial::Effect* rule : ordered) {
    if (rule->hits.count == 0) {
      out << "  line " << rule->line << "  " << hostrules::MapName(rule->map) << " \""
          << KOLVVisibleText(rule->key) << "\"\n";
    }
  }
}

// The sum of the counts of several models, by type in ascending order.
StatisticsReport::SourceCount SumOf(
    const std::vector<const StatisticsReport::SourceCount*>& counts) {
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

// The types of a count are distinct (the store's keys, or a map's), so each is appended to
// the object as it is: the object's own insertion looks every key up among those before it,
// which is quadratic in the number of types.
nlohmann::ordered_json CountJson(const StatisticsReport::SourceCount& count) {
  nlohmann::ordered_json byType = nlohmann::ordered_json::object();
  auto& entries = byType.get_ref<nlohmann::ordered_json::object_t&>();
  entries.reserve(count.byType.size());
  for (const auto& [type, n] : count.byType) {
    entries.emplace_back(type, n);
  }
  return {{"total", count.Total()}, {"byType", byType}, {"withoutType", count.untyped}};
}

// A quoted CSV cell. A text that begins with =, +, -, @, a tab or a carriage return would be
// taken for a formula by a spreadsheet: a leading ' makes it text (the OWASP rule).
std::string CsvCell(const std::string& text) {
  const bool formula = !text.empty() && std::string("=+-@\t\r").find(text[0]) != std::string::npos;
  std::string quoted = formula ? "\"'" : "\"";
  for (const char c : text) {
    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  }
  return quoted + "\"";
}

// Text for HTML element content and attribute values.
std::string Escaped(const std::string& text) {
  return MarkupEscaped(text);
}

// JSON that may stand inside a script element: no "<" at all, so that no text can end the
// element ("</script") or open a comment in it. A "<" only occurs inside JSON strings, where
// the escape means the same character.
std::string ScriptSafe(const std::string& json) {
  std::string safe;
  for (const char c : json) {
    safe += c == '<' ? std::string("\\u003c") : std::string(1, c);
  }
  return safe;
}

// The page's style and script: the chart is drawn from the figures the page carries, one
// compact row of five stacked bars per type, most read first, lengths proportional to the
// largest count, the counts in columns of their own, under an axis of counts. Its width is the
// window's, up to a plot of 800 pixels, for any number of types; a name too long for its
// column is shortened, and shown whole on hover; a filter box hides the rows it does not match.
const char kPageStyle[] = R"css(body { font-family: sans-serif; margin: 24px; color: #222; }
table { border-collapse: collapse; margin-top: 16px; }
td, th { border: 1px solid #bbb; padding: 4px 10px; text-align: left; }
td.number { text-align: right; }
.legend span { display: inline-block; padding: 2px 8px; margin-right: 8px; color: #fff; }
.read { fill: #1f77b4; background: #1f77b4; }
.created { fill: #2ca02c; background: #2ca02c; }
.discarded { fill: #d62728; background: #d62728; }
.merged { fill: #9467bd; background: #9467bd; }
.collapsed { fill: #8c564b; background: #8c564b; }
#chart { display: block; margin-top: 8px; }
#chart text { font-size: 10px; fill: #222; }
#chart line { stroke: #999; stroke-width: 1; }
#chart text.column { font-weight: bold; }
)css";

const char kPageScript[] = R"js(
"use strict";
(function () {
  const figures = JSON.parse(document.getElementById("figures").textContent);
  const series = ["read", "created", "discarded", "merged", "collapsed"];
  // The plot takes the width the window leaves, at most 800 pixels: no sideways scroll in a
  // narrow window, and bars no longer than the eye follows in a wide one. The counts stand in
  // columns of their own right of the plot, one line per type, so that no two overprint.
  const labelWidth = 260, countWidth = 52, axisHeight = 24;
  const valueWidth = series.length * countWidth;
  const plotWidth = Math.max(200, Math.min(800, document.body.clientWidth - labelWidth - valueWidth));
  // Each type's five bars stacked thin in one compact row, its name and counts on the row's
  // middle line.
  const barHeight = 4, rowGap = 6, rowHeight = series.length * barHeight + rowGap;
  const textY = series.length * barHeight / 2 + 4;
  const longestName = 40;
  const svgNamespace = "http://www.w3.org/2000/svg";
  // Not Math.max(...counts): an argument list that long overflows the stack.
  const largest = figures.types.reduce(
      (most, row) => series.reduce((m, name) => Math.max(m, row[name]), most), 1);
  const chart = document.getElementById("chart");
  chart.setAttribute("width", String(labelWidth + plotWidth + valueWidth));
  const add = (parent, name, attributes, text) => {
    const element = document.createElementNS(svgNamespace, name);
    for (const [key, value] of Object.entries(attributes)) {
      element.setAttribute(key, String(value));
    }
    if (text !== undefined) {
      element.textContent = text;
    }
    parent.appendChild(element);
    return element;
  };
  const axes = [];
  // Ticks at whole multiples of 1, 2 or 5 times a power of ten, four or five of them.
  let step = 1;
  while (step * 4 < largest) {
    step = String(step)[0] === "2" ? step * 5 / 2 : step * 2;
  }
  for (let value = 0; value <= largest; value += step) {
    const x = labelWidth + Math.round(value * plotWidth / largest);
    axes.push(add(chart, "line", {class: "axis", x1: x, y1: axisHeight - 4, x2: x, y2: axisHeight}));
    add(chart, "text", {class: "tick", x: x, y: axisHeight - 8, "text-anchor": "middle"},
        String(value));
  }
  const countX = (j) => labelWidth + plotWidth + (j + 1) * countWidth - 4;
  series.forEach((name, j) => {
    add(chart, "text", {class: "column", x: countX(j), y: axisHeight - 8, "text-anchor": "end"},
        name);
  });
  const rows = figures.types.map((row) => {
    const group = add(chart, "g", {class: "row", "data-type": row.type});
    const shown = row.type.length > longestName ? row.type.slice(0, longestName - 1) + "\u2026"
                                                 : row.type;
    const label = add(group, "text", {class: "type", x: labelWidth - 8, y: textY,
                                      "text-anchor": "end"}, shown);
    add(label, "title", {}, row.type);
    series.forEach((name, j) => {
      const width = Math.round(row[name] * plotWidth / largest);
      add(group, "rect", {class: "bar " + name, x: labelWidth, y: j * barHeight, width: width,
                          height: barHeight, "data-type": row.type, "data-count": row[name]});
      add(group, "text", {class: "value", x: countX(j), y: textY, "text-anchor": "end"},
          String(row[name]));
    });
    return {type: row.type, group: group};
  });
  // Lays out the rows whose type holds `text`, one under the other, and hides the others.
  const layOut = (text) => {
    let shownRows = 0;
    for (const row of rows) {
      const shown = row.type.includes(text);
      row.group.style.display = shown ? "" : "none";
      if (shown) {
        row.group.setAttribute("transform",
                               "translate(0," + (axisHeight + shownRows * rowHeight) + ")");
        ++shownRows;
      }
    }
    const bottom = axisHeight + shownRows * rowHeight;
    chart.setAttribute("height", String(bottom));
    for (const axis of axes) {
      axis.setAttribute("y2", String(bottom));
    }
  };
  const filter = document.getElementById("filter");
  filter.addEventListener("input", () => layOut(filter.value));
  layOut(filter.value);
})();
)js";

}  // namespace

unsigned long long StatisticsReport::SourceCount::TypedSum() const {
  unsigned long long sum = 0;
  for (const auto& entry : byType) {
    sum += entry.second;
  }
  return sum;
}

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
  return -static_cast<long long>(lowered - typed);
}

StatisticsReport::StatisticsReport(KOLVObjectInfoData& data, const RuleTrial* trial)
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
    byPid.emplace(pid.ToUTF8(), reason.ToUTF8());
  }
  for (auto& [pid, reason] : byPid) {
    failures_.push_back({pid, reason});
  }
  if (trial != nullptr) {
    merged_ = CountOf(*trial, RuleTrial::Fate::kMerged);
    collapsed_ = CountOf(*trial, RuleTrial::Fate::kCollapsed);
    rulesFile_ = trial->RulesFile();
    rules_ = trial->Effects();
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
  std::map<std::string, std::string> byPid;
  for (const StatisticsReport* model : models) {
    sum.products_ += model->products_;
    sum.productInstances_ += model->productInstances_;
    sum.geometryObjects_ += model->geometryObjects_;
    sum.totalSeconds_ += model->totalSeconds_;
    for (const Failure& failure : model->failures_) {
      byPid.emplace(failure.pid, failure.reason);
    }
    for (const std::string& extension : model->extensions_) {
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
    sum.merged_ = CountOf(*plant, RuleTrial::Fate::kMerged);
    sum.collapsed_ = CountOf(*plant, RuleTrial::Fate::kCollapsed);
    sum.rulesFile_ = plant->RulesFile();
    sum.rules_ = plant->Effects();
  }
  return sum;
}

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

void StatisticsReport::WriteText(std::ostream& out, Part part) const {
  const bool withRun = part == Part::kAll;
  out << "\nStatistics report\nTranslation\n";
  if (!models_.empty()) {
    PrintLine(out, "models", std::to_string(models_.size()));
  } else if (withRun) {
    PrintLine(out, "source file", sourceFile_);
  }
  for (const std::string& extension : extensions_) {
    PrintLine(out, "file extension", extension);
  }
  PrintLine(out, "translation type", translationType_);
  if (withRun) {
    for (const auto& [option, value] : options_) {
      PrintLine(out, "option", option + " = " + value);
    }
    std::ostringstream time;
    time << std::fixed << std::setprecision(3) << totalSeconds_ * 1000.0 << " ms";
    PrintLine(out, "translation time", time.str());
  }

  out << "Source objects\n";
  PrintSourceCount(out, "read", read_);
  PrintSourceCount(out, "created", created_);
  PrintSourceCount(out, "discarded", discarded_);
  if (!rulesFile_.empty()) {
    PrintSourceCount(out, "merged", merged_);
    PrintSourceCount(out, "collapsed", collapsed_);
  }
  out << "Target objects\n";
  PrintLine(out, "products", std::to_string(products_));
  PrintLine(out, "product instances", std::to_string(productInstances_));
  PrintLine(out, "geometry objects", std::to_string(geometryObjects_));
  std::vector<TitledTally> tallies = {
      {"Read", &read_.byType}, {"Created", &created_.byType}, {"Discarded", &discarded_.byType}};
  if (!rulesFile_.empty()) {
    tallies.insert(tallies.end(), {{"Merged", &merged_.byType}, {"Collapsed", &collapsed_.byType}});
  }
  const std::size_t column = CountColumn(tallies);
  for (const auto& [title, tally] : tallies) {
    PrintTally(out, title, *tally, column);
  }

  out << "Failures (" << failures_.size() << ")\n";
  for (const Failure& failure : failures_) {
    PrintLine(out, failure.pid, failure.reason);
  }
  if (!rulesFile_.empty()) {
    std::vector<std::string> models;
    for (const ModelRow& model : models_) {
      models.push_back(model.path);
    }
    PrintRules(out, withRun ? " of " + rulesFile_ : std::string(), rules_, models);
  }
}

nlohmann::ordered_json StatisticsReport::ToJson() const {
  nlohmann::ordered_json options = nlohmann::ordered_json::array();
  for (const auto& [name, value] : options_) {
    options.push_back({{"name", name}, {"value", value}});
  }
  nlohmann::ordered_json failures = nlohmann::ordered_json::array();
  for (const Failure& failure : failures_) {
    failures.push_back({{"pid", failure.pid}, {"reason", failure.reason}});
  }
  // What the model and the rules decide comes first, the same in every run of them; where the
  // files were and how long it took, which change from run to run, come apart.
  const nlohmann::ordered_json stable = {
      {"translation", {{"fileExtensions", extensions_}, {"translationType", translationType_}}},
      {"sourceObjects",
       {{"read", CountJson(read_)},
        {"created", CountJson(created_)},
        {"discarded", CountJson(discarded_)},
        {"merged", CountJson(merged_)},
        {"collapsed", CountJson(collapsed_)}}},
      {"targetObjects",
       {{"products", products_},
        {"productInstances", productInstances_},
        {"geometryObjects", geometryObjects_}}},
      {"failures", failures},
      {"rules", RulesJson()},
      {"exclusions", ExclusionsJson()},
  };
  const nlohmann::ordered_json run = {{"sourceFile", sourceFile_},
                                      {"rulesFile", rulesFile_},
                                      {"options", options},
                                      {"startTimeNanoseconds", startNanoseconds_},
                                      {"totalTimeSeconds", totalSeconds_}};
  return {{"stable", stable}, {"run", run}};
}

nlohmann::ordered_json StatisticsReport::JsonOf(const RuleTrial::Effect& rule) const {
  nlohmann::ordered_json json = {{"line", rule.line},
                                 {"map", hostrules::MapName(rule.map)},
                                 {"key", rule.key},
                                 {"operation", hostrules::OperationName(rule.rule->GetOperation())},
                                 {"hits", rule.hits.count},
                                 {"firstIds", rule.hits.firstIds},
                                 {"excluded", rule.ExcludedCount()}};
  if (!models_.empty()) {
    nlohmann::ordered_json actedIn = nlohmann::ordered_json::array();
    for (const std::size_t model : rule.actedIn) {
      actedIn.push_back(models_[model].path);
    }
    json["actedIn"] = actedIn;
  }
  return json;
}

nlohmann::ordered_json StatisticsReport::RulesJson() const {
  nlohmann::ordered_json rules = nlohmann::ordered_json::array();
  for (const RuleTrial::Effect& rule : rules_) {
    rules.push_back(JsonOf(rule));
  }
  return rules;
}

// Each exclusion group of each merge rule with the items it kept out.
nlohmann::ordered_json StatisticsReport::ExclusionsJson() const {
  nlohmann::ordered_json groups = nlohmann::ordered_json::array();
  for (const RuleTrial::Effect& rule : rules_) {
    for (std::size_t i = 0; i < rule.excluded.size(); ++i) {
      groups.push_back(
          {{"line", rule.line},
           {"map", hostrules::MapName(rule.map)},
           {"key", rule.key},
           {"group", i + 1},
           {"groupLine", i < rule.groupPositions.size() ? rule.groupPositions[i].line : 0},
           {"excluded", rule.excluded[i].count},
           {"firstIds", rule.excluded[i].firstIds}});
    }
  }
  return groups;
}

void StatisticsReport::WriteCsv(std::ostream& out) const {
  out << "type,read,created,discarded,merged,collapsed\r\n";
  for (const TypeRow& row : TypeRows()) {
    out << CsvCell(row.type) << "," << row.read << "," << row.created << "," << row.discarded << ","
        << row.merged << "," << row.collapsed << "\r\n";
  }
  // The objects without a type, under an empty type (no class is named so), when there are
  // any: the store counts them apart, and a host may have lowered a count below zero.
  const SourceCount* counts[] = {&read_, &created_, &discarded_, &merged_, &collapsed_};
  if (std::any_of(std::begin(counts), std::end(counts),
                  [](const SourceCount* count) { return count->untyped != 0; })) {
    out << CsvCell("");
    for (const SourceCount* count : counts) {
      out << "," << count->untyped;
    }
    out << "\r\n";
  }
  if (!rulesFile_.empty()) {
    WriteRulesCsv(out);
  }
  WriteModelsCsv(out);
}

void StatisticsReport::WriteRulesCsv(std::ostream& out) const {
  // The rules' table follows the types' after an empty line, as a sheet of its own would.
  out << "\r\nline,map,key,operation,hits,excluded,first IDs\r\n";
  for (const RuleTrial::Effect& rule : rules_) {
    const std::string ids = Joined(rule.hits.firstIds, " ");
    out << rule.line << "," << hostrules::MapName(rule.map) << "," << CsvCell(rule.key) << ","
        << hostrules::OperationName(rule.rule->GetOperation()) << "," << rule.hits.count << ","
        << rule.ExcludedCount() << "," << CsvCell(ids) << "\r\n";
  }
}

// A plant's models, a line each, after an empty line: their totals and failures.
void StatisticsReport::WriteModelsCsv(std::ostream& out) const {
  if (models_.empty()) {
    return;
  }
  out << "\r\nmodel,read,created,discarded,failures\r\n";
  for (const ModelRow& model : models_) {
    out << CsvCell(model.path) << "," << TextOf(model.read) << "," << TextOf(model.created) << ","
        << TextOf(model.discarded) << "," << model.failures << "\r\n";
  }
}

// A plant's models, a row each, on its page.
void StatisticsReport::WriteModelsTable(std::ostream& out) const {
  if (models_.empty()) {
    return;
  }
  out << "<h2>Models (" << models_.size() << ")</h2>\n<table id=\"models\">\n"
      << "<tr><th>model</th><th>read</th><th>created</th><th>discarded</th><th>failures</th>"
      << "</tr>\n";
  for (const ModelRow& model : models_) {
    out << "<tr><td>" << Escaped(model.path) << "</td><td class=\"number\">" << TextOf(model.read)
        << "</td><td class=\"number\">" << TextOf(model.created) << "</td><td class=\"number\">"
        << TextOf(model.discarded) << "</td><td class=\"number\">" << model.failures
        << "</td></tr>\n";
  }
  out << "</table>\n";
}

void StatisticsReport::WriteHtml(std::ostream& out) const {
  std::vector<TypeRow> rows = TypeRows();
  // Most read first; ties keep the ascending order of type.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TypeRow& a, const TypeRow& b) { return a.read > b.read; });
  nlohmann::ordered_json types = nlohmann::ordered_json::array();
  for (const TypeRow& row : rows) {
    types.push_back({{"type", row.type},
                     {"read", row.read},
                     {"created", row.created},
                     {"discarded", row.discarded},
                     {"merged", row.merged},
                     {"collapsed", row.collapsed}});
  }
  const std::pair<std::string, std::string> totals[] = {
      {"source file", sourceFile_},
      {"translation type", translationType_},
      {"source objects read", TextOf(read_.Total())},
      {"source objects created", TextOf(created_.Total())},
      {"source objects discarded", TextOf(discarded_.Total())},
      {"source objects merged", TextOf(merged_.Total())},
      {"source objects collapsed", TextOf(collapsed_.Total())},
      {"target products", std::to_string(products_)},
      {"target product instances", std::to_string(productInstances_)},
      {"target geometry objects", std::to_string(geometryObjects_)},
      {"failures", std::to_string(failures_.size())},
  };
  std::ostringstream time;
  time << std::fixed << std::setprecision(3) << totalSeconds_ * 1000.0 << " ms";

  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      << "<title>Translation statistics</title>\n<style>\n"
      << kPageStyle << "</style>\n</head>\n<body>\n<h1>Translation statistics</h1>\n"
      << "<table id=\"totals\">\n";
  for (const auto& [label, value] : totals) {
    out << "<tr><th>" << Escaped(label) << "</th><td>" << Escaped(value) << "</td></tr>\n";
  }
  out << "<tr><th>translation time</th><td>" << time.str() << "</td></tr>\n</table>\n";
  // What a reader acts on comes before the chart: the failures and the rules that did nothing.
  WriteFailuresTable(out);
  WriteIdleRules(out);
  out << "<p class=\"legend\"><span class=\"read\">read</span><span class=\"created\">created"
      << "</span><span class=\"discarded\">discarded</span><span class=\"merged\">merged</span>"
      << "<span class=\"collapsed\">collapsed</span> source objects per type, most read first</p>\n"
      << "<p><label>Types containing <input id=\"filter\" type=\"search\"></label></p>\n"
      << "<svg id=\"chart\" role=\"img\" aria-label=\"source objects per type\"></svg>\n";
  WriteModelsTable(out);
  WriteRulesTable(out);
  out << "<script type=\"application/json\" id=\"figures\">"
      << ScriptSafe(nlohmann::ordered_json{{"types", types}}.dump()) << "</script>\n"
      << "<script>" << kPageScript << "</script>\n</body>\n</html>\n";
}

// Every failure, by PID, with its reason.
void StatisticsReport::WriteFailuresTable(std::ostream& out) const {
  out << "<h2>Failures (" << failures_.size() << ")</h2>\n";
  if (failures_.empty()) {
    return;
  }
  out << "<table id=\"failures\">\n<tr><th>PID</th><th>reason</th></tr>\n";
  for (const Failure& failure : failures_) {
    out << "<tr><td>" << Escaped(failure.pid) << "</td><td>" << Escaped(failure.reason)
        << "</td></tr>\n";
  }
  out << "</table>\n";
}

// The rules that acted on nothing, in the order of the file, when rules were tried: a key
// misspelt, or a selector that no item matches.
void StatisticsReport::WriteIdleRules(std::ostream& out) const {
  if (rulesFile_.empty()) {
    return;
  }
  std::vector<const RuleTrial::Effect*> idle;
  for (const RuleTrial::Effect& rule : rules_) {
    if (rule.hits.count == 0) {
      idle.push_back(&rule);
    }
  }
  std::stable_sort(idle.begin(), idle.end(),
                   [](const auto* a, const auto* b) { return a->line < b->line; });
  out << "<h2>Rules that acted on nothing (" << idle.size() << ")</h2>\n";
  if (idle.empty()) {
    return;
  }
  out << "<ul id=\"idle-rules\">\n";
  for (const RuleTrial::Effect* rule : idle) {
    out << "<li>line " << rule->line << ": " << hostrules::OperationName(rule->rule->GetOperation())
        << " " << hostrules::MapName(rule->map) << " &quot;" << Escaped(rule->key)
        << "&quot;</li>\n";
  }
  out << "</ul>\n";
}

// What each rule did, in the order of the file, when rules were tried.
void StatisticsReport::WriteRulesTable(std::ostream& out) const {
  if (rulesFile_.empty()) {
    return;
  }
  out << "<h2>Effect of each rule of " << Escaped(rulesFile_) << "</h2>\n<table id=\"rules\">\n"
      << "<tr><th>line</th><th>map</th><th>key</th><th>operation</th><th>hits</th>"
      << "<th>excluded</th><th>first IDs</th></tr>\n";
  for (const RuleTrial::Effect& rule : rules_) {
    const std::string ids = Joined(rule.hits.firstIds, ", ");
    out << "<tr><td class=\"number\">" << rule.line << "</td><td>" << hostrules::MapName(rule.map)
        << "</td><td>" << Escaped(rule.key) << "</td><td>"
        << hostrules::OperationName(rule.rule->GetOperation()) << "</td><td class=\"number\">"
        << rule.hits.count << "</td><td class=\"number\">" << rule.ExcludedCount() << "</td><td>"
        << Escaped(ids) << "</td></tr>\n";
  }
  out << "</table>\n";
}
