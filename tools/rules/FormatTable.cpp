/*
 * Picks an output formatter by name from a constant table that pairs each name with a function
 * building it. Both public functions go through the same linear search, so the names that Knows
 * accepts are exactly those that Make can build.
 */
#include "FormatTable.h"

#include "CheckstyleReport.h"
#include "JsonDocument.h"
#include "SarifLog.h"
#include "TextDocument.h"

namespace {

// The maker is a plain function pointer, so the lambdas in the table can capture nothing; what
// they need comes in through the two arguments.
struct FormatRow {
  const char* name;
  std::unique_ptr<CheckFormatter> (*make)(std::ostream& out, const CheckerOptions& options);
};
const FormatRow kFormats[] = {
    {"text",
     [](std::ostream& out, const CheckerOptions& options) -> std::unique_ptr<CheckFormatter> {
       return std::make_unique<TextDocument>(out, TextDocument::TerminalStyle(options.colour),
                                             options.quiet);
     }},
    {"gcc",  // the findings alone, never in colour
     [](std::ostream& out, const CheckerOptions&) -> std::unique_ptr<CheckFormatter> {
       // Quiet is fixed at true here, so neither options.quiet nor options.colour changes this
       // format.
       return std::make_unique<TextDocument>(out, FindingText::Style{}, true);
     }},
    {"json",
     [](std::ostream& out, const CheckerOptions&) -> std::unique_ptr<CheckFormatter> {
       return std::make_unique<JsonDocument>(out, KOLV_PROJECT_VERSION);
     }},
    {"sarif",
     [](std::ostream& out, const CheckerOptions&) -> std::unique_ptr<CheckFormatter> {
       return std::make_unique<SarifLog>(out, KOLV_PROJECT_VERSION);
     }},
    {"checkstyle",
     [](std::ostream& out, const CheckerOptions&) -> std::unique_ptr<CheckFormatter> {
       return std::make_unique<CheckstyleReport>(out);
     }},
};

// The row of the format `name`, or null.
const FormatRow* RowNamed(const std::string& name) {
  for (const FormatRow& row : kFormats) {
    // Compares the characters, case included: "JSON" finds no row.
    if (name == row.name) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace

bool FormatTable::Knows(const std::string& name) {
  return RowNamed(name) != nullptr;
}

std::unique_ptr<CheckFormatter> FormatTable::Make(const std::string& name, std::ostream& out,
                                                  const CheckerOptions& options) {
  // RowNamed gives null for an unknown name and the result is used untested, so the name must have
  // passed Knows.
  return RowNamed(name)->make(out, options);
}
