// xmplant-demo: a small host that runs a simulated translation of plant models the way an
// XMpLant translator uses this library. It finds and loads the advanced merge rules, has each
// model translated on a worker (ModelTranslation), and prints the rules in effect, what each
// rule did and the statistics as a report, a JSON document or CSV tallies, and as a page on
// request; for several models, each model's and the plant's. Its options, the usage text and
// the exit status are DemoOptions'.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "DemoOptions.h"
#include "HostRules.h"
#include "IdleRule.h"
#include "KOLVAdvMergeInitialize.h"
#include "KOLVObjectInfoData.h"
#include "KOLVShownPath.h"
#include "KOLVString.h"
#include "KOLVVisibleLines.h"
#include "KOLVVisibleText.h"
#include "ModelProgress.h"
#include "ModelTranslation.h"
#include "ModelWorkers.h"
#include "NearestValue.h"
#include "OutputFile.h"
#include "ReportCollector.h"
#include "ReportedLoad.h"
#include "RulePositions.h"
#include "RuleTrial.h"
#include "StatisticsComparison.h"
#include "StatisticsCsv.h"
#include "StatisticsDocument.h"
#include "StatisticsJson.h"
#include "StatisticsPage.h"
#include "StatisticsReport.h"
#include "StatisticsText.h"

#if defined(_WIN32)
#include <windows.h>  // after the host's headers: it defines macros such as GetMessage
#endif

namespace {

using hostrules::MapKind;
using hostrules::RuleSet;
using Output = DemoOptions::Output;

enum ExitStatus { kTranslated = 0, kBadUsage = 2, kChanged = 3 };

// --- the rules ---

// A text of several lines on one, its lines' ends and leading blanks as one space each.
std::string OneLine(const std::string& text) {
  std::string line;
  bool blank = false;
  for (const char c : text) {
    if (c == '\n' || c == '\r' || c == ' ' || c == '\t') {
      blank = !line.empty();
    } else {
      line += blank ? std::string(" ") + c : std::string(1, c);
      blank = false;
    }
  }
  return line;
}

// The home comes from the environment, as in any host; the demo only fills in EXAMPLES_DIR
// when nothing is configured (the sample home, unless another was given), or the home that
// --home names.
void ChooseHome(const std::optional<std::string>& home, const std::string& examplesDir,
                bool sampleHome, std::ostream& log) {
  const bool configured =
      std::getenv("XMpLantHomeOVERRIDE") != nullptr || std::getenv("QABInstallPath") != nullptr;
  if (configured && !home) {
    log << "XMpLant home: taken from the environment\n";
    return;
  }
  const std::string& dir = home ? *home : examplesDir;
#if defined(_WIN32)
  _putenv_s("XMpLantHomeOVERRIDE", dir.c_str());
#else
  setenv("XMpLantHomeOVERRIDE", dir.c_str(), 1);
#endif
  log << (home         ? "XMpLant home: given by --home\n"
          : sampleHome ? "Neither XMpLantHomeOVERRIDE nor QABInstallPath is set: using the sample "
                         "home\n"
                       : "Neither XMpLantHomeOVERRIDE nor QABInstallPath is set: using "
                         "EXAMPLES_DIR as the home\n")
      << "  XMpLantHomeOVERRIDE=" << KOLVVisibleText(dir) << "\n";
}

// The text padded to `width`, or followed by two spaces when it is as wide or wider.
std::string Column(const std::string& text, std::size_t width) {
  return text + std::string(text.size() < width ? width - text.size() : 2, ' ');
}

void PrintRulesInEffect(const RuleSet& rules, int loadResult, std::ostream& log) {
  log << "\nRules in effect (Load returned " << loadResult << ")\n";
  for (MapKind kind : hostrules::kMapKinds) {
    for (const auto& [key, rule] : rules.Sorted(kind)) {
      log << "  " << Column(hostrules::MapName(kind), 15) << Column(KOLVVisibleText(key), 14)
          << Column(hostrules::OperationName(rule->GetOperation()), 10)
          << KOLVVisibleText(
                 hostrules::JoinSelectors(hostrules::SelectorTexts(rule->GetSelectors())));
      for (const auto* group : rule->GetExclusion()) {
        log << "; except "
            << KOLVVisibleText(hostrules::JoinSelectors(hostrules::SelectorTexts(*group)));
      }
      log << "\n";
    }
  }
}

// The path that the merge switch returned, as a host string: on Windows in the process's code
// page, as the environment it is composed from (docs/host-integration.md), elsewhere UTF-8.
KOLVString PathFromSwitch(const std::string& path) {
#if defined(_WIN32)
  const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  std::wstring wide(length > 0 ? static_cast<std::size_t>(length) : 1, L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], length);
  return KOLVString(wide.c_str());
#else
  return KOLVString(path.c_str(), "UTF-8");
#endif
}

// Where the reader filed each rule it loaded, and the Merge elements it did not file.
struct LoadedRules {
  RulePositions positions;
  std::vector<IdleRule> unfiled;
};

// Loads the rules that --rules names, or else those the merge switch names, with a reporter
// attached for where each rule was filed and which it did not file. Merging is off (no rules
// file) when the switch says so. The path is opened and shown with single separators (the
// switch's path holds a doubled one; both name the same file), so that the reader's messages
// quote it so too.
LoadedRules LoadRules(const std::optional<std::string>& rulesOption, RuleSet& rules,
                      std::ostream& log) {
  std::string rulesFile;
  if (rulesOption) {
    rulesFile = *rulesOption;
  } else if (KOLVAdvMergeInitialize(rulesFile) != 1) {
    log << "Advanced merging is off: no rules apply.\n";
    return LoadedRules{};
  } else {
    rulesFile = PathFromSwitch(rulesFile).ToUTF8();  // the load takes UTF-8
  }
  const std::string shownFile = KOLVShownPath(rulesFile);
  log << "Advanced merging is on; rules file " << KOLVVisibleText(shownFile)
      << (rulesOption ? " (given by --rules)" : "") << "\n";
  ReportCollector collector;
  bool opened = true;
  const hostrules::LoadOutcome outcome = ReportedLoad(rules, shownFile, collector, opened);
  if (outcome.result < 0 && rulesOption) {
    // A translation without the rules named would pass for a run of them.
    throw std::runtime_error("the rules file " + shownFile +
                             " is refused: " + OneLine(outcome.parserReport));
  }
  // The refusal goes into the log, once: standard output, or standard error when a JSON or
  // CSV document is to stand alone on standard output.
  log << KOLVVisibleLines(outcome.parserReport);
  if (outcome.result < 0) {
    // As the host does with the file its switch names: it translates on, without rules.
    log << "The rules file is refused: the translation goes on without rules, as the host's "
           "does.\n";
  }
  for (const std::string& warning : outcome.warnings) {
    log << "  warning: " << KOLVVisibleText(warning) << "\n";
  }
  PrintRulesInEffect(rules, outcome.result, log);
  LoadedRules loaded{RulePositions::Of(shownFile, collector.reports), {}};
  loaded.unfiled = IdleRule::Unfiled(collector.reports, loaded.positions);
  return loaded;
}

// "Translated 23 plant items: 12 converted, 4 merged" (of one model, or "of PATH" with
// `of`).
void PrintTranslated(const RuleTrial& trial, const std::string& of, std::ostream& log) {
  unsigned long long items = 0;
  for (int fate = 0; fate < RuleTrial::kFates; ++fate) {
    items += trial.Count(static_cast<RuleTrial::Fate>(fate));
  }
  log << "\nTranslated " << items << " plant items" << of << ":";
  const char* separator = " ";
  for (int fate = 0; fate < RuleTrial::kFates; ++fate) {
    const unsigned long long count = trial.Count(static_cast<RuleTrial::Fate>(fate));
    if (count != 0) {
      log << separator << count << " " << RuleTrial::FateName(static_cast<RuleTrial::Fate>(fate));
      separator = ", ";
    }
  }
  log << "\n";
}

// The explanations of the items with the IDs `asked`, in the order asked.
void PrintExplanations(const std::vector<std::string>& asked, const std::string& of,
                       const ModelTranslation::Explanations& explanations, std::ostream& log) {
  for (const std::string& id : asked) {
    for (const ModelTranslation::Explanation& explanation : explanations) {
      if (explanation.id != id) {
        continue;
      }
      log << "\nWhat became of item " << KOLVVisibleText(id) << of << "\n";
      for (const std::string& step : explanation.steps) {
        log << "  " << step << "\n";
      }
    }
  }
}

// Names each ID of `asked` that no item of the models has, with the nearest ID of theirs when
// one is near; false when there is one.
bool EveryIdFound(const std::vector<std::string>& asked,
                  const std::vector<ModelTranslation>& translations, std::ostream& log) {
  std::set<std::string> found;
  std::vector<std::string_view> ids;
  for (const ModelTranslation& translation : translations) {
    for (const ModelTranslation::Explanation& explanation : translation.explanations) {
      found.insert(explanation.id);
    }
    ids.insert(ids.end(), translation.ids.begin(), translation.ids.end());
  }
  std::optional<NearestValue> nearest;
  bool every = true;
  for (const std::string& id : asked) {
    if (found.count(id) != 0) {
      continue;
    }
    if (!nearest) {
      nearest.emplace(ids);
    }
    const std::size_t closest = nearest->Find(id);
    log << "\nNo item has the ID " << KOLVVisibleText(id)
        << (closest != NearestValue::kNone ? ": did you mean " + KOLVVisibleText(ids[closest]) + "?"
                                           : std::string())
        << "\n";
    every = false;
  }
  return every;
}

// Prints what changed since the earlier run, whose document is at `earlier`.
void PrintChanges(const std::string& earlier, const StatisticsComparison& comparison,
                  std::ostream& log) {
  log << "\nChanges since " << KOLVVisibleText(earlier) << " (" << comparison.Count() << ")\n";
  for (const std::string& line : comparison.Lines()) {
    log << "  " << line << "\n";
  }
}

// Standard output, flushed; false (with a message) when what was written there is lost.
bool OutputWritten() {
  std::cout.flush();
  if (std::cout && std::fflush(stdout) == 0 && !std::ferror(stdout)) {
    return true;
  }
  std::cerr << "xmplant-demo: cannot write standard output\n";
  return false;
}

// The figures of a run: the report of each model translated and, when several models were
// given, the plant's, which sums them.
struct RunReports {
  std::vector<const ModelTranslation*> models;  // every model given, in order
  std::vector<StatisticsReport> translated;     // of those translated, in order
  std::optional<StatisticsReport> plant;        // when several models were given

  const StatisticsReport& Shown() const { return plant ? *plant : translated.front(); }

  // One model's document as it always was; a plant's: each model's (with its path, or why it
  // was not translated) and the plant's sums.
  nlohmann::ordered_json ToJson() const {
    if (!plant) {
      nlohmann::ordered_json document = StatisticsJson(translated.front()).Document();
      document["stable"]["items"] = models.front()->fates.ToJson();
      return document;
    }
    nlohmann::ordered_json models = nlohmann::ordered_json::array();
    std::size_t next = 0;
    for (const ModelTranslation* model : this->models) {
      nlohmann::ordered_json entry = {{"path", model->path}};
      if (model->trial) {
        entry.update(StatisticsJson(translated[next++]).Document());
        entry["stable"]["items"] = model->fates.ToJson();
      } else {
        entry["error"] =
            (model->notAModel ? "no plant model: " : "cannot be read: ") + model->problem;
      }
      models.push_back(entry);
    }
    nlohmann::ordered_json sums = {{"models", this->models.size()},
                                   {"translated", translated.size()}};
    sums.update(StatisticsJson(*plant).Document());
    return {{"models", models}, {"plant", sums}};
  }
};

// Writes the report, or the JSON document `document` of the run, or its CSV tallies.
void WriteStatistics(const RunReports& reports, const nlohmann::ordered_json& document,
                     Output output, bool stable) {
  const StatisticsText::Part part =
      stable ? StatisticsText::Part::kStable : StatisticsText::Part::kAll;
  switch (output) {
    case Output::kReport:
      if (reports.plant) {
        for (const StatisticsReport& model : reports.translated) {
          std::cout << "\nModel " << KOLVVisibleText(model.SourceFile()) << "\n";
          StatisticsText(model).Write(std::cout, part);
        }
        std::cout << "\nPlant: " << reports.translated.size() << " of " << reports.models.size()
                  << " models translated\n";
      }
      StatisticsText(reports.Shown()).Write(std::cout, part);
      break;
    case Output::kJson:
      std::cout << document.dump(2) << "\n";
      break;
    case Output::kCsv:
#if defined(_WIN32)
      // The CSV ends its lines with CR LF itself; text mode would make each a CR CR LF.
      std::cout.flush();
      _setmode(_fileno(stdout), _O_BINARY);
#endif
      StatisticsCsv(reports.Shown()).Write(std::cout);
      break;
  }
}

// Says what became of each model, in the order given: the items translated, the explanations
// asked for, or why it was not translated. False when some model was not.
bool PrintOutcomes(const DemoOptions& options, const std::vector<ModelTranslation>& translations,
                   std::ostream& log) {
  const bool several = translations.size() > 1;
  bool all = true;
  for (const ModelTranslation& translation : translations) {
    const std::string path = KOLVVisibleText(translation.path);
    if (!translation.trial) {
      all = false;
      std::cerr << "xmplant-demo: "
                << (translation.notAModel ? path + " is no plant model: "
                                          : "cannot read " + path + ": ")
                << KOLVVisibleText(translation.problem) << "\n";
      continue;
    }
    const std::string of = several ? " of " + path : std::string();
    PrintTranslated(*translation.trial, of, log);
    PrintExplanations(options.explain, of, translation.explanations, log);
  }
  return all;
}

// Writes the page of `report` to `path`; false, with a message, when it cannot be written
// there (a named pipe or a device is refused at once, without waiting for a reader).
bool WritePage(const StatisticsReport& report, const std::string& path) {
  std::ostringstream page;
  StatisticsPage(report).Write(page);
  OutputFile file(path);
  if (file.Problem().empty() && file.Write(page.str()) && file.Close()) {
    return true;
  }
  std::cerr << "xmplant-demo: cannot write " << KOLVVisibleText(path)
            << (file.Problem().empty() ? std::string() : ": " + file.Problem()) << "\n";
  return false;
}

int Run(const DemoOptions& options) {
  // Standard output carries the JSON or CSV document alone when one is asked for.
  std::ostream& log = options.output == Output::kReport ? std::cout : std::cerr;
  const std::vector<std::string>& paths = options.models.Paths();
  log << "xmplant-demo: simulated translation of "
      << (paths.size() == 1 ? KOLVVisibleText(paths.front())
                            : std::to_string(paths.size()) + " models")
      << "\n";
  if (!options.rules) {
    ChooseHome(options.home, options.examplesDir, options.sampleHome, log);
  }
  // The earlier run's document is read first: a refused one stops the run before it starts.
  std::optional<StatisticsDocument> earlier;
  if (options.compare) {
    earlier = StatisticsDocument::FromFile(*options.compare);
  }
  RuleSet rules;
  const LoadedRules loaded = LoadRules(options.rules, rules, log);
  const RulePositions& positions = loaded.positions;

  std::vector<ModelTranslation> translations(paths.begin(), paths.end());
  const RuleTrial blank(rules, positions);
  {
    ModelProgress progress(translations.size());
    ModelWorkers::ForEach(
        translations.size(), options.jobs,
        [&](std::size_t i) { translations[i].Translate(blank, positions.file, options.explain); },
        &progress);
  }
  const bool all = PrintOutcomes(options, translations, log);
  RunReports reports;
  std::optional<RuleTrial> plant;
  if (paths.size() > 1) {
    plant = RuleTrial::OfPlant(rules, positions);
  }
  for (const ModelTranslation& translation : translations) {
    reports.models.push_back(&translation);
    if (translation.trial) {
      KOLVObjectInfoData* data = nullptr;
      translation.listener->GetObjectInfoData(data);
      reports.translated.emplace_back(*data, &*translation.trial, loaded.unfiled);
      if (plant) {
        plant->Add(*translation.trial);
      }
    }
  }
  if (reports.translated.empty()) {
    return kBadUsage;  // no model to report on
  }
  const bool explained = EveryIdFound(options.explain, translations, log);
  if (plant) {
    PrintTranslated(*plant, " of " + std::to_string(reports.translated.size()) + " models", log);
    std::vector<const StatisticsReport*> models;
    for (const StatisticsReport& model : reports.translated) {
      models.push_back(&model);
    }
    reports.plant = StatisticsReport::OfPlant(models, &*plant);
  }

  nlohmann::ordered_json document = reports.ToJson();
  std::optional<StatisticsComparison> comparison;
  if (earlier) {
    comparison.emplace(*earlier, StatisticsDocument::FromText(document.dump()));
  }
  if (comparison && options.output == Output::kJson) {
    document["comparison"] = {{"earlier", *options.compare}};
    document["comparison"].update(comparison->ToJson());
  }
  WriteStatistics(reports, document, options.output, options.stable);
  if (comparison) {
    PrintChanges(*options.compare, *comparison, log);
  }
  const bool changed = comparison && comparison->Count() != 0;
  if (!OutputWritten()) {
    return kBadUsage;
  }
  if (options.htmlFile && !WritePage(reports.Shown(), *options.htmlFile)) {
    return kBadUsage;
  }
  if (!all || !explained) {
    return kBadUsage;  // some model was not translated or ID not found, the rest reported
  }
  return changed && options.failOnChange ? kChanged : kTranslated;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::optional<DemoOptions> options = DemoOptions::Parse(argc, argv, std::cout);
    if (!options) {
      return OutputWritten() ? kTranslated : kBadUsage;  // --help or --version
    }
    return Run(*options);
  } catch (const std::invalid_argument& problem) {
    std::cerr << "xmplant-demo: " << problem.what() << " (try --help)\n";
  } catch (const std::exception& problem) {
    std::cerr << "xmplant-demo: " << KOLVVisibleText(problem.what()) << "\n";
  }
  return kBadUsage;
}
