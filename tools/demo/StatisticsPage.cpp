#include "StatisticsPage.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "MarkupEscaped.h"

namespace {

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

void StatisticsPage::Write(std::ostream& out) const {
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      << "<title>Translation statistics</title>\n<style>\n"
      << kPageStyle << "</style>\n</head>\n<body>\n<h1>Translation statistics</h1>\n";
  WriteTotals(out);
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
  WriteFigures(out);
  out << "<script>" << kPageScript << "</script>\n</body>\n</html>\n";
}

void StatisticsPage::WriteTotals(std::ostream& out) const {
  const std::pair<std::string, std::string> totals[] = {
      {"source file", report_.SourceFile()},
      {"translation type", report_.TranslationType()},
      {"source objects read", report_.Read().Total().dump()},
      {"source objects created", report_.Created().Total().dump()},
      {"source objects discarded", report_.Discarded().Total().dump()},
      {"source objects merged", report_.Merged().Total().dump()},
      {"source objects collapsed", report_.Collapsed().Total().dump()},
      {"target products", std::to_string(report_.Products())},
      {"target product instances", std::to_string(report_.ProductInstances())},
      {"target geometry objects", std::to_string(report_.GeometryObjects())},
      {"failures", std::to_string(report_.Failures().size())},
  };
  out << "<table id=\"totals\">\n";
  for (const auto& [label, value] : totals) {
    out << "<tr><th>" << MarkupEscaped(label) << "</th><td>" << MarkupEscaped(value)
        << "</td></tr>\n";
  }
  out << "<tr><th>translation time</th><td>" << report_.TranslationTime()
      << "</td></tr>\n</table>\n";
}

// Every failure, by PID, with its reason.
void StatisticsPage::WriteFailuresTable(std::ostream& out) const {
  const std::vector<StatisticsReport::Failure>& failures = report_.Failures();
  out << "<h2>Failures (" << failures.size() << ")</h2>\n";
  if (failures.empty()) {
    return;
  }
  out << "<table id=\"failures\">\n<tr><th>PID</th><th>reason</th></tr>\n";
  for (const StatisticsReport::Failure& failure : failures) {
    out << "<tr><td>" << MarkupEscaped(failure.pid) << "</td><td>" << MarkupEscaped(failure.reason)
        << "</td></tr>\n";
  }
  out << "</table>\n";
}

// The rules that did nothing, in the order of the file, when rules were tried, each with its
// cause: a key misspelt, a selector that no item matches, a Merge the reader did not file.
void StatisticsPage::WriteIdleRules(std::ostream& out) const {
  if (!report_.RulesTried()) {
    return;
  }
  const std::vector<IdleRule>& idle = report_.IdleRules();
  out << "<h2>Rules that acted on nothing (" << idle.size() << ")</h2>\n";
  if (idle.empty()) {
    return;
  }
  out << "<ul id=\"idle-rules\">\n";
  for (const IdleRule& rule : idle) {
    out << "<li>line " << rule.line << ": " << IdleRule::CauseName(rule.cause) << ": "
        << MarkupEscaped(rule.Detail()) << "</li>\n";
  }
  out << "</ul>\n";
}

// A plant's models, a row each.
void StatisticsPage::WriteModelsTable(std::ostream& out) const {
  const std::vector<StatisticsReport::ModelRow>& models = report_.Models();
  if (models.empty()) {
    return;
  }
  out << "<h2>Models (" << models.size() << ")</h2>\n<table id=\"models\">\n"
      << "<tr><th>model</th><th>read</th><th>created</th><th>discarded</th><th>failures</th>"
      << "</tr>\n";
  for (const StatisticsReport::ModelRow& model : models) {
    out << "<tr><td>" << MarkupEscaped(model.path) << "</td><td class=\"number\">"
        << model.read.dump() << "</td><td class=\"number\">" << model.created.dump()
        << "</td><td class=\"number\">" << model.discarded.dump() << "</td><td class=\"number\">"
        << model.failures << "</td></tr>\n";
  }
  out << "</table>\n";
}

// What each rule did, in the order of the file, when rules were tried.
void StatisticsPage::WriteRulesTable(std::ostream& out) const {
  if (!report_.RulesTried()) {
    return;
  }
  out << "<h2>Effect of each rule of " << MarkupEscaped(report_.RulesFile())
      << "</h2>\n<table id=\"rules\">\n"
      << "<tr><th>line</th><th>map</th><th>key</th><th>operation</th><th>hits</th>"
      << "<th>excluded</th><th>first IDs</th></tr>\n";
  for (const RuleTrial::Effect& rule : report_.Rules()) {
    out << "<tr><td class=\"number\">" << rule.line << "</td><td>" << hostrules::MapName(rule.map)
        << "</td><td>" << MarkupEscaped(rule.key) << "</td><td>"
        << hostrules::OperationName(rule.rule->GetOperation()) << "</td><td class=\"number\">"
        << rule.hits.count << "</td><td class=\"number\">" << rule.ExcludedCount() << "</td><td>"
        << MarkupEscaped(StatisticsReport::FirstIds(rule.hits, ", ")) << "</td></tr>\n";
  }
  out << "</table>\n";
}

// The figures that the page's script draws: each type's five counts, most read first; ties
// keep the ascending order of type.
void StatisticsPage::WriteFigures(std::ostream& out) const {
  std::vector<StatisticsReport::TypeRow> rows = report_.TypeRows();
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a.read > b.read; });
  nlohmann::ordered_json types = nlohmann::ordered_json::array();
  for (const StatisticsReport::TypeRow& row : rows) {
    types.push_back({{"type", row.type},
                     {"read", row.read},
                     {"created", row.created},
                     {"discarded", row.discarded},
                     {"merged", row.merged},
                     {"collapsed", row.collapsed}});
  }
  out << "<script type=\"application/json\" id=\"figures\">"
      << ScriptSafe(nlohmann::ordered_json{{"types", types}}.dump()) << "</script>\n";
}
