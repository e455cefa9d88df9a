/*
 * Takes a one-time copy of the counts, options and failures held by a translation's object-info
 * store and writes them as text, JSON, CSV or an HTML page. The constructor does all the reading
 * from the store; the writers are const and work on the copied members alone, so they can run in
 * whatever order and number the caller likes. The CSV table and the page's chart share the rows
 * that TypeRows merges from the three source tallies, while the text and JSON forms show each
 * tally by itself. Objects without a type appear in the totals but not in those rows.
 */
#include "StatisticsReport.h"

#include <algorithm>
#include <iomanip>
#include <map>
#include <sstream>

#include "MarkupEscaped.h"

namespace {

using Tally = std::vector<std::pair<std::string, unsigned long long>>;
using TypeTally = unsigned long long (KOLVObjectInfoData::*)(
    std::vector<KOLVString>&, std::vector<unsigned long long>&) const;
using Counter = void (KOLVObjectInfoData::*)(int&) const;

// Both member pointers are called on the same store, so one function serves the read, created and
// discarded figures. The caller has to pass a tally and an untyped counter of the same kind, since
// nothing here checks that they match.
StatisticsReport::SourceCount CountOf(const KOLVObjectInfoData& data, TypeTally tally,
                                      Counter untyped) {
  std::vector<KOLVString> types;
  std::vector<unsigned long long> counts;
  (data.*tally)(types, counts);
  StatisticsReport::SourceCount count;
  // The two vectors run in parallel: counts[i] belongs to types[i]. The loop is bounded by types,
  // so the getter has to fill counts to at least the same length.
  for (std::size_t i = 0; i < types.size(); ++i) {
    count.byType.emplace_back(types[i].ToUTF8(), counts[i]);
  }
  (data.*untyped)(count.untyped);
  return count;
}

// Turns a getter with an output parameter into an expression, so that the constructor can use it
// in its initializer list. The value starts at 0, so there is a defined result even if the getter
// writes nothing.
int Value(const KOLVObjectInfoData& data, Counter counter) {
  int value = 0;
  (data.*counter)(value);
  return value;
}

// Most frequent type first; ties keep the ascending order of type.
Tally ByCount(Tally tally) {
  // The tally comes in by value, so sorting leaves the report's own order untouched for the other
  // writers. Stability matters for ties: A 2, B 5, C 2 becomes B 5, A 2, C 2.
  std::stable_sort(tally.begin(), tally.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return tally;
}

// A total may be held as an unsigned or as a negative signed number; dump prints the digits of
// either without the caller choosing a type.
std::string TextOf(const nlohmann::ordered_json& number) {
  return number.dump();
}

void PrintLine(std::ostream& out, const std::string& label, const std::string& value) {
  // The width applies to the label only, because setw is used up by the next item written. It is a
  // minimum, so a longer label is printed whole and pushes the value to the right.
  out << "  " << std::left << std::setw(20) << label << value << "\n";
}

// "30  (29 by type, 1 without a type)": the store keeps typed and untyped objects apart.
void PrintSourceCount(std::ostream& out, const std::string& label,
                      const StatisticsReport::SourceCount& count) {
  PrintLine(out, label,
            TextOf(count.Total()) + "  (" + std::to_string(count.TypedSum()) + " by type, " +
                std::to_string(count.untyped) + " without a type)");
}

void PrintTally(std::ostream& out, const std::string& title, const Tally& tally) {
  out << title << " by type, most first\n";
  for (const auto& [type, count] : ByCount(tally)) {
    PrintLine(out, type, std::to_string(count));
  }
}

nlohmann::ordered_json JsonOf(const StatisticsReport::SourceCount& count) {
  // Made an object explicitly, so that a tally with no types is written as {} and not as null.
  // Keys keep the order in which they are inserted.
  nlohmann::ordered_json byType = nlohmann::ordered_json::object();
  for (const auto& [type, n] : count.byType) {
    byType[type] = n;
  }
  return {{"total", count.Total()}, {"byType", byType}, {"withoutType", count.untyped}};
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

// The page's style and script: the chart is drawn from the figures the page carries, one bar
// per type and tally, heights proportional to the largest count.
const char kPageStyle[] = R"css(body { font-family: sans-serif; margin: 24px; color: #222; }
table { border-collapse: collapse; margin-top: 16px; }
td, th { border: 1px solid #bbb; padding: 4px 10px; text-align: left; }
td.number { text-align: right; }
.legend span { display: inline-block; padding: 2px 8px; margin-right: 8px; color: #fff; }
.read { fill: #1f77b4; background: #1f77b4; }
.created { fill: #2ca02c; background: #2ca02c; }
.discarded { fill: #d62728; background: #d62728; }
#chart text { font-size: 12px; fill: #222; }
)css";

// Needs the elements with the ids figures and chart to exist when it runs. Each type takes 3 * 16
// + 24 = 72 units of width. With a largest count of 30, a count of 15 gives round(15 * 240 / 30) =
// 120, and the bar starts at y = 240 - 120 because SVG's y axis points down. The lower bound of 1
// on the largest count avoids dividing by zero when there are no types or all counts are 0.
const char kPageScript[] = R"js(
"use strict";
(function () {
  const figures = JSON.parse(document.getElementById("figures").textContent);
  const series = ["read", "created", "discarded"];
  const barWidth = 16, gap = 24, plotHeight = 240, labelHeight = 90;
  const svgNamespace = "http://www.w3.org/2000/svg";
  const counts = figures.types.flatMap(row => series.map(name => row[name]));
  const largest = Math.max(1, ...counts);
  const chart = document.getElementById("chart");
  const groupWidth = series.length * barWidth + gap;
  chart.setAttribute("width", String(gap + figures.types.length * groupWidth));
  chart.setAttribute("height", String(plotHeight + labelHeight));
  figures.types.forEach((row, i) => {
    const left = gap + i * groupWidth;
    series.forEach((name, j) => {
      const height = Math.round(row[name] * plotHeight / largest);
      const bar = document.createElementNS(svgNamespace, "rect");
      bar.setAttribute("class", "bar " + name);
      bar.setAttribute("x", String(left + j * barWidth));
      bar.setAttribute("y", String(plotHeight - height));
      bar.setAttribute("width", String(barWidth));
      bar.setAttribute("height", String(height));
      bar.setAttribute("data-type", row.type);
      bar.setAttribute("data-count", String(row[name]));
      chart.appendChild(bar);
    });
    const label = document.createElementNS(svgNamespace, "text");
    const x = left + barWidth, y = plotHeight + 14;
    label.setAttribute("x", String(x));
    label.setAttribute("y", String(y));
    label.setAttribute("transform", "rotate(45 " + x + " " + y + ")");
    label.textContent = row.type;
    chart.appendChild(label);
  });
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

// Returns JSON instead of one integer type because the result may be negative or may exceed the
// signed range. A negative untyped count is taken off the typed sum: 5 typed and -2 untyped give
// 3, while 1 typed and -3 untyped give -2.
nlohmann::ordered_json StatisticsReport::SourceCount::Total() const {
  const unsigned long long typed = TypedSum();
  if (untyped >= 0) {
    return typed + static_cast<unsigned long long>(untyped);
  }
  // -(untyped) as unsigned, also for the lowest int.
  const unsigned long long lowered = 0ULL - static_cast<unsigned long long>(untyped);
  // The comparison comes first because unsigned subtraction would wrap below zero. In the other
  // case the difference is at most the magnitude of an int, so it fits a long long before it is
  // negated.
  if (typed >= lowered) {
    return typed - lowered;
  }
  return -static_cast<long long>(lowered - typed);
}

StatisticsReport::StatisticsReport(KOLVObjectInfoData& data)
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
  // Rebuilding the map by pid puts the failures in ascending pid order. If a pid occurs under
  // several reasons, emplace keeps the first one met, so each pid is listed and counted once.
  std::map<std::string, std::string> byPid;  // the store keys failures by reason
  for (const auto& [reason, pid] : failures) {
    byPid.emplace(pid.ToUTF8(), reason.ToUTF8());
  }
  for (auto& [pid, reason] : byPid) {
    failures_.push_back({pid, reason});
  }
}

// Merges the three tallies into one row per type, in ascending order of the type's text. A type
// found in just one tally still gets a row, and its other fields keep the values a new row starts
// with.
std::vector<StatisticsReport::TypeRow> StatisticsReport::TypeRows() const {
  std::map<std::string, TypeRow> rows;
  // Pairs each tally with the row field it fills, so that a single loop can serve all three.
  const std::pair<const SourceCount*, unsigned long long TypeRow::*> tallies[] = {
      {&read_, &TypeRow::read}, {&created_, &TypeRow::created}, {&discarded_, &TypeRow::discarded}};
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

void StatisticsReport::WriteText(std::ostream& out) const {
  out << "\nStatistics report\nTranslation\n";
  PrintLine(out, "source file", sourceFile_);
  for (const std::string& extension : extensions_) {
    PrintLine(out, "file extension", extension);
  }
  PrintLine(out, "translation type", translationType_);
  for (const auto& [option, value] : options_) {
    PrintLine(out, "option", option + " = " + value);
  }
  // Formatted in a stream of its own, so that fixed and the precision do not stay set on the
  // caller's stream. For example, 0.0123456 seconds gives 12.346 ms.
  std::ostringstream time;
  time << std::fixed << std::setprecision(3) << totalSeconds_ * 1000.0 << " ms";
  PrintLine(out, "translation time", time.str());

  out << "Source objects\n";
  PrintSourceCount(out, "read", read_);
  PrintSourceCount(out, "created", created_);
  PrintSourceCount(out, "discarded", discarded_);
  out << "Target objects\n";
  PrintLine(out, "products", std::to_string(products_));
  PrintLine(out, "product instances", std::to_string(productInstances_));
  PrintLine(out, "geometry objects", std::to_string(geometryObjects_));
  PrintTally(out, "Read", read_.byType);
  PrintTally(out, "Created", created_.byType);
  PrintTally(out, "Discarded", discarded_.byType);

  out << "Failures (" << failures_.size() << ")\n";
  for (const Failure& failure : failures_) {
    PrintLine(out, failure.pid, failure.reason);
  }
}

nlohmann::ordered_json StatisticsReport::ToJson() const {
  // An explicit array, so that a report without options has [] here and not null; the failures
  // below are treated likewise.
  nlohmann::ordered_json options = nlohmann::ordered_json::array();
  for (const auto& [name, value] : options_) {
    options.push_back({{"name", name}, {"value", value}});
  }
  nlohmann::ordered_json failures = nlohmann::ordered_json::array();
  for (const Failure& failure : failures_) {
    failures.push_back({{"pid", failure.pid}, {"reason", failure.reason}});
  }
  // The JSON library makes a braced list an object only if every element is a pair that starts
  // with a string; one element of another shape would turn the whole list into an array.
  return {
      {"translation",
       {{"sourceFile", sourceFile_},
        {"fileExtensions", extensions_},
        {"translationType", translationType_},
        {"options", options},
        {"startTimeNanoseconds", startNanoseconds_},
        {"totalTimeSeconds", totalSeconds_}}},
      {"sourceObjects",
       {{"read", JsonOf(read_)}, {"created", JsonOf(created_)}, {"discarded", JsonOf(discarded_)}}},
      {"targetObjects",
       {{"products", products_},
        {"productInstances", productInstances_},
        {"geometryObjects", geometryObjects_}}},
      {"failures", failures},
  };
}

void StatisticsReport::WriteCsv(std::ostream& out) const {
  out << "type,read,created,discarded\r\n";
  for (const TypeRow& row : TypeRows()) {
    // Every type is quoted, so commas and line breaks in it stay within one field, and a quote
    // inside is doubled: A"B is written as "A""B". The closing quote is written together with the
    // first comma below.
    std::string quoted = "\"";
    for (const char c : row.type) {
      quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    out << quoted << "\"," << row.read << "," << row.created << "," << row.discarded << "\r\n";
  }
}

void StatisticsReport::WriteHtml(std::ostream& out) const {
  nlohmann::ordered_json types = nlohmann::ordered_json::array();
  for (const TypeRow& row : TypeRows()) {
    // These key names are the ones the page script reads, and three of them also serve as style
    // classes for the bars, so a rename has to be made in all of those places.
    types.push_back({{"type", row.type},
                     {"read", row.read},
                     {"created", row.created},
                     {"discarded", row.discarded}});
  }
  const std::pair<std::string, std::string> totals[] = {
      {"source file", sourceFile_},
      {"translation type", translationType_},
      {"source objects read", TextOf(read_.Total())},
      {"source objects created", TextOf(created_.Total())},
      {"source objects discarded", TextOf(discarded_.Total())},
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
      << "<p class=\"legend\"><span class=\"read\">read</span><span class=\"created\">created"
      << "</span><span class=\"discarded\">discarded</span> source objects per type</p>\n"
      << "<svg id=\"chart\" role=\"img\" aria-label=\"source objects per type\"></svg>\n"
      << "<table id=\"totals\">\n";
  for (const auto& [label, value] : totals) {
    out << "<tr><th>" << Escaped(label) << "</th><td>" << Escaped(value) << "</td></tr>\n";
  }
  // The time holds only formatted digits and a unit, so it is not escaped. The figures come before
  // the drawing script, and both follow the chart element, because the script runs as soon as the
  // browser reaches it.
  out << "<tr><th>translation time</th><td>" << time.str() << "</td></tr>\n</table>\n"
      << "<script type=\"application/json\" id=\"figures\">"
      << ScriptSafe(nlohmann::ordered_json{{"types", types}}.dump()) << "</script>\n"
      << "<script>" << kPageScript << "</script>\n</body>\n</html>\n";
}
