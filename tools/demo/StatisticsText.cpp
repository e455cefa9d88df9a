#include "StatisticsText.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "KOLVSourceLines.h"
#include "KOLVVisibleText.h"

namespace {

using Tally = std::vector<std::pair<std::string, unsigned long long>>;
using TitledTally = std::pair<const char*, const Tally*>;  // "Read", the read objects by type

// Most frequent type first; ties keep the ascending order of type.
Tally ByCount(Tally tally) {
  std::stable_sort(tally.begin(), tally.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return tally;
}

// The report's value column: labels shorter than this are padded to it.
constexpr std::size_t kValueColumn = 20;
// The longest class name a tally shows whole, in characters; a longer one is shortened.
constexpr std::size_t kLongestName = 40;
const char kShortened[] = "...";

// The characters of a UTF-8 text, as a file's columns count them.
std::size_t Characters(const std::string& text) {
  return KOLVSourceLines::Characters(text);
}

// The text cut to at most kLongestName characters, on a character boundary, the cut marked.
std::string Shortened(const std::string& text) {
  if (Characters(text) <= kLongestName) {
    return text;
  }
  const std::size_t kept = kLongestName - (sizeof kShortened - 1);
  std::size_t end = 0;
  for (std::size_t characters = 0; end < text.size(); ++end) {
    if (KOLVSourceLines::StartsCharacter(text[end]) && characters++ == kept) {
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
            count.Total().dump() + "  (" + std::to_string(count.TypedSum()) + " by type, " +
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
                const std::vector<const RuleTrial::Effect*>& ordered,
                const std::vector<StatisticsReport::ModelRow>& models) {
  out << "Effect of each rule" << KOLVVisibleText(ofFile) << "\n";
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
        out << " " << KOLVVisibleText(models[model].path);
      }
      out << "\n";
    }
  }
}

// In the order of the file, each rule that did nothing with its cause:
// 'line 57  matches nothing  merge ComponentClass "GateValv": no item has this ComponentClass'.
void PrintIdleRules(std::ostream& out, const std::vector<IdleRule>& idle) {
  out << "Rules that acted on nothing (" << idle.size() << ")\n";
  for (const IdleRule& rule : idle) {
    out << "  line " << rule.line << "  " << IdleRule::CauseName(rule.cause) << "  "
        << KOLVVisibleText(rule.Detail()) << "\n";
  }
}

}  // namespace

void StatisticsText::Write(std::ostream& out, Part part) const {
  const bool withRun = part == Part::kAll;
  out << "\nStatistics report\nTranslation\n";
  if (!report_.Models().empty()) {
    PrintLine(out, "models", std::to_string(report_.Models().size()));
  } else if (withRun) {
    PrintLine(out, "source file", report_.SourceFile());
  }
  for (const std::string& extension : report_.Extensions()) {
    PrintLine(out, "file extension", extension);
  }
  PrintLine(out, "translation type", report_.TranslationType());
  if (withRun) {
    for (const auto& [option, value] : report_.Options()) {
      PrintLine(out, "option", option + " = " + value);
    }
    PrintLine(out, "translation time", report_.TranslationTime());
  }

  out << "Source objects\n";
  PrintSourceCount(out, "read", report_.Read());
  PrintSourceCount(out, "created", report_.Created());
  PrintSourceCount(out, "discarded", report_.Discarded());
  if (report_.RulesTried()) {
    PrintSourceCount(out, "merged", report_.Merged());
    PrintSourceCount(out, "collapsed", report_.Collapsed());
  }
  out << "Target objects\n";
  PrintLine(out, "products", std::to_string(report_.Products()));
  PrintLine(out, "product instances", std::to_string(report_.ProductInstances()));
  PrintLine(out, "geometry objects", std::to_string(report_.GeometryObjects()));
  std::vector<TitledTally> tallies = {{"Read", &report_.Read().byType},
                                      {"Created", &report_.Created().byType},
                                      {"Discarded", &report_.Discarded().byType}};
  if (report_.RulesTried()) {
    tallies.insert(tallies.end(), {{"Merged", &report_.Merged().byType},
                                   {"Collapsed", &report_.Collapsed().byType}});
  }
  const std::size_t column = CountColumn(tallies);
  for (const auto& [title, tally] : tallies) {
    PrintTally(out, title, *tally, column);
  }

  out << "Failures (" << report_.Failures().size() << ")\n";
  for (const StatisticsReport::Failure& failure : report_.Failures()) {
    PrintLine(out, failure.pid, failure.reason);
  }
  if (report_.RulesTried()) {
    PrintRules(out, withRun ? " of " + report_.RulesFile() : std::string(), report_.RulesByLine(),
               report_.Models());
    PrintIdleRules(out, report_.IdleRules());
  }
}
