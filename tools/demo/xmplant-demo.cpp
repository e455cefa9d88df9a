// xmplant-demo: a small host that runs a simulated translation of a plant model the way an
// XMpLant translator uses this library. It finds and loads the advanced merge rules, applies
// the discard, merge and collapse rules to the plant items as it reads the model, fires the
// statistics events, and prints what each rule did and the statistics report at the end.
//
//   xmplant-demo [--json | --csv] [--html FILE] [--model FILE]... [--models LIST] [--jobs N]
//                [--rules FILE] [--home DIR] [--explain ID] [EXAMPLES_DIR]
//
// EXAMPLES_DIR holds the sample home (Ini/, Filter/) and model/SamplePlant.xml; it defaults
// to the sample home and model installed with the program. The statistics come out as a
// report, a JSON document, CSV tallies or an HTML page (StatisticsReport.h); for several
// models, each model's and the plant's. Exit status: 0 translated, 2 a model could not be read
// (the others are reported), the rules file of --rules is refused, an output could not be
// written, or bad usage.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "HostRules.h"
#include "ItemFates.h"
#include "KOLCEventBus.h"
#include "KOLVAdvMergeInitialize.h"
#include "KOLVFailureInfoEvent.h"
#include "KOLVFilePath.h"
#include "KOLVLocalFile.h"
#include "KOLVObjectInfoData.h"
#include "KOLVObjectInfoListener.h"
#include "KOLVShownPath.h"
#include "KOLVSourceCreatedObjectInfoEvent.h"
#include "KOLVSourceDiscardedObjectInfoEvent.h"
#include "KOLVSourceFileExtensionInfoEvent.h"
#include "KOLVSourceFilePathInfoEvent.h"
#include "KOLVSourceRealObjectInfoEvent.h"
#include "KOLVString.h"
#include "KOLVTargetGeometryObjectInfoEvent.h"
#include "KOLVTargetProductInfoEvent.h"
#include "KOLVTargetProductInstanceInfoEvent.h"
#include "KOLVTranslationOptionInfoEvent.h"
#include "KOLVTranslationTimeEndEvent.h"
#include "KOLVTranslationTimeStartEvent.h"
#include "KOLVTranslationTypeInfoEvent.h"
#include "KOLVVisibleText.h"
#include "ModelPaths.h"
#include "ModelProgress.h"
#include "ModelWorkers.h"
#include "OutputFile.h"
#include "PlantModelReader.h"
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

const char kUsage[] = R"(usage: xmplant-demo [--json | --csv] [--html FILE] [--model FILE]...
                    [--models LIST] [--jobs N] [--rules FILE] [--home DIR]
                    [--explain ID] [--stable]
                    [--compare OLD [--fail-on-change]] [--] [EXAMPLES_DIR]
       xmplant-demo --help | --version

Translates a plant model in a simulation of an XMpLant translator: loads the
advanced merge rules of the XMpLant home, applies them to the plant items (the
elements with a ComponentClass) as it reads the model, fires the statistics
events and prints the rules in effect, what each rule did and the statistics
report. When neither XMpLantHomeOVERRIDE nor QABInstallPath is set, EXAMPLES_DIR
is the home. EXAMPLES_DIR defaults to the sample home and model installed with
the program.

Options:
  --json          print the whole statistics store and what each rule did as one
                  JSON document instead of the report (the rest goes to standard
                  error)
  --csv           print the per-class tallies as CSV (type, read, created,
                  discarded, merged, collapsed) instead of the report (the rest
                  goes to standard error)
  --html FILE     also write the statistics as a self-contained HTML page
  --model FILE    translate FILE instead of EXAMPLES_DIR/model/SamplePlant.xml;
                  given again, or naming a folder (every .xml file below it),
                  translate every model of the plant, each with its own listener
                  and store, and report each model and the plant's totals
  --models LIST   translate each model that the file LIST names, one path a
                  line ("-": standard input)
  --jobs N        read the models on N workers (default: one per core); on a
                  terminal, standard error shows how many models are done
  --rules FILE    apply the rules of FILE instead of asking the merge switch
  --home DIR      take DIR as the XMpLant home instead of the environment's;
                  without EXAMPLES_DIR, DIR/model/SamplePlant.xml is the model
  --explain ID    print, step by step, what became of the item with that ID
  --compare OLD   print what changed since the run whose --json document is OLD:
                  the rules that came, went or act otherwise, the totals, target
                  objects and classes, the failures and the items whose fate
                  changed (paths and times are not compared); with --json, also
                  in the document. OLD that is no statistics document of this
                  tool is refused, saying why
  --fail-on-change  with --compare: exit with status 3 when anything changed
  --stable        leave out of the report what changes from run to run (the
                  source file, the options, the time, the rules file's path), so
                  that two reports can be compared line by line
  --              end the options: what follows is EXAMPLES_DIR
  --help          print this text and exit
  --version       print the version and exit

Exit status:
  0  translated
  2  a model could not be read or is no plant model (the others are reported),
     the rules file of --rules or the document OLD of --compare is refused, an
     output could not be written, or bad usage
  3  with --fail-on-change: translated, and something changed since OLD
)";

const char kTranslationType[] = "XMpLant to 3D model";

// --- the rules ---

// A text of several lines, each made printable.
std::string VisibleLines(const std::string& text) {
  std::string shown;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    KOLVAppendVisibleText(shown, std::string_view(text).substr(start, end - start));
    shown += '\n';
  }
  KOLVAppendVisibleText(shown, std::string_view(text).substr(start));
  return shown;
}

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

// Loads the rules that --rules names, or else those the merge switch names, with a reporter
// attached for where each rule was filed. Merging is off (no rules file) when the switch
// says so. The path is opened and shown with single separators (the switch's path holds a
// doubled one; both name the same file), so that the reader's messages quote it so too.
RulePositions LoadRules(const std::optional<std::string>& rulesOption, RuleSet& rules,
                        std::ostream& log) {
  std::string rulesFile;
  if (rulesOption) {
    rulesFile = *rulesOption;
  } else if (KOLVAdvMergeInitialize(rulesFile) != 1) {
    log << "Advanced merging is off: no rules apply.\n";
    return RulePositions{};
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
  log << VisibleLines(outcome.parserReport);
  if (outcome.result < 0) {
    // As the host does with the file its switch names: it translates on, without rules.
    log << "The rules file is refused: the translation goes on without rules, as the host's "
           "does.\n";
  }
  for (const std::string& warning : outcome.warnings) {
    log << "  warning: " << KOLVVisibleText(warning) << "\n";
  }
  PrintRulesInEffect(rules, outcome.result, log);
  return RulePositions::Of(shownFile, collector.reports);
}

// --- the translation ---

// Fires the events of one translation at its own listener. Every item converted on its own
// writes one product instance and one geometry object; the items a merge rule selects share
// one product instance (written with the first of them) and each add their geometry; a
// collapsed item adds its geometry to its owner's instance. Source objects are typed by their
// source class, the item's ComponentClass: the class a source model carries (an S3DType is the
// target's type). The events go to the translation's listener as the process bus would hand
// them to the one listener of a translation: the bus cannot tell apart the translations of
// models read side by side on several workers, so each keeps to its own listener and store.
class Translator {
 public:
  explicit Translator(KOLCEventListener& listener) : listener_(listener) {}

  // Builds an event as its constructor does with `arguments` and hands it to the listener.
  template <class Event, class... Arguments>
  void Post(Arguments&&... arguments) {
    Event event(std::forward<Arguments>(arguments)...);
    listener_.HandleEvent(event);
  }

  void PostHostInfo(const std::string& modelPath, const std::string& rulesFile) {
    const auto text = [](const std::string& value) { return KOLVString(value.c_str(), "UTF-8"); };
    Post<KOLVTranslationOptionInfoEvent>(text("AdvancedMerge"),
                                         text(rulesFile.empty() ? "off" : "on"));
    if (!rulesFile.empty()) {
      Post<KOLVTranslationOptionInfoEvent>(text("RulesFile"), text(rulesFile));
    }
    const std::size_t dot = modelPath.rfind('.');
    Post<KOLVSourceFileExtensionInfoEvent>(
        text(dot == std::string::npos ? std::string() : modelPath.substr(dot)));
    Post<KOLVTranslationTypeInfoEvent>(text(kTranslationType));
    Post<KOLVSourceFilePathInfoEvent>(KOLVFilePath(text(modelPath)));
  }

  void Fire(const PlantItem& item, const RuleTrial::Decision& decision) {
    const std::string& componentClass = item.Attribute("ComponentClass");
    const char* type = componentClass.empty() ? nullptr : componentClass.c_str();
    Post<KOLVSourceRealObjectInfoEvent>(type);
    switch (decision.fate) {
      case RuleTrial::Fate::kFailed:
        Fail(item);
        return;
      case RuleTrial::Fate::kDiscarded:
        Post<KOLVSourceDiscardedObjectInfoEvent>(type);
        return;
      case RuleTrial::Fate::kMerged:
        Post<KOLVSourceCreatedObjectInfoEvent>(type);
        if (mergedRules_.insert(decision.effect).second) {
          Post<KOLVTargetProductInstanceInfoEvent>();
        }
        break;
      case RuleTrial::Fate::kCollapsed:
        Post<KOLVSourceCreatedObjectInfoEvent>(type);
        break;
      case RuleTrial::Fate::kConverted:
        Post<KOLVSourceCreatedObjectInfoEvent>(type);
        Post<KOLVTargetProductInstanceInfoEvent>();
        break;
    }
    Post<KOLVTargetGeometryObjectInfoEvent>();
  }

 private:
  void Fail(const PlantItem& item) {
    KOLVString reason("no ComponentClass to map to a target class", "UTF-8");
    KOLVString pid(item.Attribute("ID").c_str(), "UTF-8");
    Post<KOLVFailureInfoEvent>(reason, pid);
  }

  KOLCEventListener& listener_;
  std::set<const RuleTrial::Effect*> mergedRules_;  // merge rules whose instance is written
};

// The explanation of each item with the ID asked for, step by step.
using Explanations = std::vector<std::vector<std::string>>;

// One model's translation: its own listener and store, what its rules did, and the items
// --explain asks about; or why the model could not be translated. Its worker fills it.
struct ModelTranslation {
  std::string path;
  // Made on the main thread and taken off the bus there: its events come from its worker.
  std::unique_ptr<KOLVObjectInfoListener> listener;
  std::optional<RuleTrial> trial;  // set when the model was translated
  Explanations explanations;
  ItemFates fates;         // what became of its items, for a comparison with another run
  std::string problem;     // why it was not translated; empty when it was
  bool notAModel = false;  // it was not, because it is no plant model
};

// Reads the model as a stream and translates each item as it comes, with a trial of its own
// made from `blank`; on a model that cannot be read, or is no plant model, says why instead.
void Translate(ModelTranslation& translation, const RuleTrial& blank, const std::string& rulesFile,
               const std::optional<std::string>& explain) {
  Translator translator(*translation.listener);
  translator.PostHostInfo(translation.path, rulesFile);
  RuleTrial trial = blank;
  translator.Post<KOLVTranslationTimeStartEvent>();
  translator.Post<KOLVTargetProductInfoEvent>();
  try {
    const std::vector<std::string> copied = trial.AttributeNames();
    PlantModelReader::Read(
        translation.path,
        [&](const PlantItem& item) {
          std::vector<std::string>* steps = nullptr;
          if (explain && item.Attribute("ID") == *explain) {
            steps = &translation.explanations.emplace_back();
          }
          const RuleTrial::Decision decision = trial.Decide(item, steps);
          translation.fates.Add(item.Attribute("ID"), decision);
          translator.Fire(item, decision);
        },
        &copied);
  } catch (const PlantModelReader::Error& error) {
    translation.problem = error.what();
    translation.notAModel = dynamic_cast<const PlantModelReader::NotAModel*>(&error) != nullptr;
    return;
  }
  translator.Post<KOLVTranslationTimeEndEvent>();
  translation.trial = std::move(trial);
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

void PrintExplanations(const std::string& id, const std::string& of,
                       const Explanations& explanations, std::ostream& log) {
  for (const std::vector<std::string>& steps : explanations) {
    log << "\nWhat became of item " << KOLVVisibleText(id) << of << "\n";
    for (const std::string& step : steps) {
      log << "  " << step << "\n";
    }
  }
}

// The sample home and model installed with the program (in the build tree, a link to the
// source tree's examples/ at the same place relative to the program).
std::string SampleExamplesDir(const char* argv0) {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    program = std::filesystem::absolute(argv0, error);
  }
  return (program.parent_path() / KOLV_EXAMPLES_FROM_PROGRAM).lexically_normal().string();
}

enum ExitStatus { kTranslated = 0, kBadUsage = 2, kChanged = 3 };
enum class Output { Report, Json, Csv };

struct Options {
  Output output = Output::Report;
  std::optional<std::string> htmlFile;
  std::string examplesDir;  // EXAMPLES_DIR, else the home of --home, else the sample
  bool sampleHome = false;  // examplesDir is the sample installed with the program
  ModelPaths models;        // the models to translate, in order
  unsigned jobs = ModelWorkers::DefaultJobs();  // --jobs: the workers that read the models
  std::optional<std::string> rules;             // --rules: this rules file, not the merge switch's
  std::optional<std::string> home;              // --home: this XMpLant home, not the environment's
  std::optional<std::string> explain;           // --explain: the ID of the items to explain
  std::optional<std::string> compare;           // --compare: the --json document of an earlier run
  bool failOnChange = false;
  bool stable = false;  // --stable: the report without paths and times
};

// The value of an option that takes one; throws when it is missing.
std::string ValueOf(int argc, char** argv, int& i) {
  if (i + 1 == argc) {
    throw std::invalid_argument(std::string(argv[i]) + " needs a value");
  }
  return argv[++i];
}

// The options of the command line; none when --help or --version was answered. Throws
// std::invalid_argument, saying why, for a usage that is not valid.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  std::optional<std::string> examplesDir;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (optionsEnded || argument.empty() || argument[0] != '-') {
      if (examplesDir) {
        throw std::invalid_argument("more than one EXAMPLES_DIR");
      }
      examplesDir = argument;
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" || argument == "-h") {
      std::cout << kUsage;
      return std::nullopt;
    } else if (argument == "--version") {
      std::cout << "xmplant-demo " << KOLV_PROJECT_VERSION << "\n";
      return std::nullopt;
    } else if (argument == "--json" || argument == "--csv") {
      if (options.output != Output::Report) {
        throw std::invalid_argument("--json and --csv exclude each other");
      }
      options.output = argument == "--json" ? Output::Json : Output::Csv;
    } else if (argument == "--html") {
      if (i + 1 == argc) {
        throw std::invalid_argument("--html needs a file name");
      }
      options.htmlFile = argv[++i];
    } else if (argument == "--model") {
      options.models.Add(ValueOf(argc, argv, i));
    } else if (argument == "--models") {
      options.models.AddListed(ValueOf(argc, argv, i));
    } else if (argument == "--jobs") {
      const std::string jobs = ValueOf(argc, argv, i);
      options.jobs = ModelWorkers::JobsNamed(jobs).value_or(0);
      if (options.jobs == 0) {
        throw std::invalid_argument("--jobs takes a number of workers from 1, not " +
                                    KOLVVisibleText(jobs));
      }
    } else if (argument == "--rules") {
      options.rules = ValueOf(argc, argv, i);
    } else if (argument == "--home") {
      options.home = ValueOf(argc, argv, i);
    } else if (argument == "--explain") {
      options.explain = ValueOf(argc, argv, i);
    } else if (argument == "--compare") {
      options.compare = ValueOf(argc, argv, i);
    } else if (argument == "--fail-on-change") {
      options.failOnChange = true;
    } else if (argument == "--stable") {
      options.stable = true;
    } else {
      throw std::invalid_argument("unknown option " + KOLVVisibleText(argument));
    }
  }
  if (options.failOnChange && !options.compare) {
    throw std::invalid_argument("--fail-on-change needs --compare");
  }
  // --home DIR and a plain DIR take the same home's model; the sample's only without either.
  const std::string sample = SampleExamplesDir(argv[0]);
  options.examplesDir = examplesDir ? *examplesDir : options.home ? *options.home : sample;
  std::error_code error;
  options.sampleHome = std::filesystem::equivalent(options.examplesDir, sample, error);
  if (options.models.Empty()) {
    options.models.Add(options.examplesDir + "/model/SamplePlant.xml");
  }
  return options;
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
    case Output::Report:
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
    case Output::Json:
      std::cout << document.dump(2) << "\n";
      break;
    case Output::Csv:
#if defined(_WIN32)
      // The CSV ends its lines with CR LF itself; text mode would make each a CR CR LF.
      std::cout.flush();
      _setmode(_fileno(stdout), _O_BINARY);
#endif
      StatisticsCsv(reports.Shown()).Write(std::cout);
      break;
  }
}

// Makes each model's listener on this thread and takes it off the bus: its events come from
// its worker, straight to it.
std::vector<ModelTranslation> TranslationsOf(const ModelPaths& models) {
  std::vector<ModelTranslation> translations(models.Paths().size());
  for (std::size_t i = 0; i < translations.size(); ++i) {
    translations[i].path = models.Paths()[i];
    translations[i].listener = std::make_unique<KOLVObjectInfoListener>();
    KOLCEventBus::GetEventBus().RemoveListener(translations[i].listener.get());
  }
  return translations;
}

// Says what became of each model, in the order given: the items translated, the explanations
// asked for, or why it was not translated. False when some model was not.
bool PrintOutcomes(const Options& options, const std::vector<ModelTranslation>& translations,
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
    if (options.explain) {
      PrintExplanations(*options.explain, of, translation.explanations, log);
    }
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

int Run(const Options& options) {
  // Standard output carries the JSON or CSV document alone when one is asked for.
  std::ostream& log = options.output == Output::Report ? std::cout : std::cerr;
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
  const RulePositions positions = LoadRules(options.rules, rules, log);

  std::vector<ModelTranslation> translations = TranslationsOf(options.models);
  const RuleTrial blank(rules, positions);
  {
    ModelProgress progress(translations.size());
    ModelWorkers::ForEach(
        translations.size(), options.jobs,
        [&](std::size_t i) { Translate(translations[i], blank, positions.file, options.explain); },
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
      reports.translated.emplace_back(*data, &*translation.trial);
      if (plant) {
        plant->Add(*translation.trial);
      }
    }
  }
  if (reports.translated.empty()) {
    return kBadUsage;  // no model to report on
  }
  if (options.explain &&
      std::all_of(translations.begin(), translations.end(),
                  [](const ModelTranslation& t) { return t.explanations.empty(); })) {
    log << "\nNo item has the ID " << KOLVVisibleText(*options.explain) << "\n";
  }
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
  if (comparison && options.output == Output::Json) {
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
  if (!all) {
    return kBadUsage;  // some model was not translated, and the others were reported
  }
  return changed && options.failOnChange ? kChanged : kTranslated;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::optional<Options> options = ParseOptions(argc, argv);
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
