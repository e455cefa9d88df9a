#include "StatisticsCsv.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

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

}  // namespace

void StatisticsCsv::Write(std::ostream& out) const {
  WriteTypes(out);
  if (report_.RulesTried()) {
    WriteRules(out);
    WriteIdleRules(out);
  }
  WriteModels(out);
}

void StatisticsCsv::WriteTypes(std::ostream& out) const {
  out << "type,read,created,discarded,merged,collapsed\r\n";
  for (const StatisticsReport::TypeRow& row : report_.TypeRows()) {
    out << CsvCell(row.type) << "," << row.read << "," << row.created << "," << row.discarded << ","
        << row.merged << "," << row.collapsed << "\r\n";
  }
  // The objects without a type, under an empty type (no class is named so), when there are
  // any: the store counts them apart, and a host may have lowered a count below zero.
  const StatisticsReport::SourceCount* counts[] = {&report_.Read(), &report_.Created(),
                                                   &report_.Discarded(), &report_.Merged(),
                                                   &report_.Collapsed()};
  if (std::any_of(std::begin(counts), std::end(counts),
                  [](const StatisticsReport::SourceCount* count) { return count->untyped != 0; })) {
    out << CsvCell("");
    for (const StatisticsReport::SourceCount* count : counts) {
      out << "," << count->untyped;
    }
    out << "\r\n";
  }
}

void StatisticsCsv::WriteRules(std::ostream& out) const {
  // The rules' table follows the types' after an empty line, as a sheet of its own would.
  out << "\r\nline,map,key,operation,hits,excluded,first IDs\r\n";
  for (const RuleTrial::Effect& rule : report_.Rules()) {
    out << rule.line << "," << hostrules::MapName(rule.map) << "," << CsvCell(rule.key) << ","
        << hostrules::OperationName(rule.rule->GetOperation()) << "," << rule.hits.count << ","
        << rule.ExcludedCount() << "," << CsvCell(StatisticsReport::FirstIds(rule.hits, " "))
        << "\r\n";
  }
}

// The rules that did nothing, in the order of the file, after an empty line: the code of the
// reader's finding about a Merge it did not file, or the map, key and operation of a filed one.
void StatisticsCsv::WriteIdleRules(std::ostream& out) const {
  out << "\r\nline,cause,code,map,key,operation,reason\r\n";
  for (const IdleRule& rule : report_.IdleRules()) {
    out << rule.line << "," << IdleRule::CauseName(rule.cause) << "," << rule.code << ","
        << rule.map << "," << CsvCell(rule.key) << "," << rule.operation << ","
        << CsvCell(rule.reason) << "\r\n";
  }
}

// A plant's models, a line each, after an empty line: their totals and failures.
void StatisticsCsv::WriteModels(std::ostream& out) const {
  if (report_.Models().empty()) {
    return;
  }
  out << "\r\nmodel,read,created,discarded,failures\r\n";
  for (const StatisticsReport::ModelRow& model : report_.Models()) {
    out << CsvCell(model.path) << "," << model.read.dump() << "," << model.created.dump() << ","
        << model.discarded.dump() << "," << model.failures << "\r\n";
  }
}
