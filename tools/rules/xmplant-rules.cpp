// xmplant-rules: the checker of advanced merge rules files and of the merge switch. For each
// rules file (or the one the XMpLant home of the environment puts in effect) it says what the
// library decided and why, points at every mistake with file, line and column, and lists the
// rules filed. The findings come from the library's own decisions, reported to a reporter
// while the merge switch and Load run: the checker holds no rule of the formats itself.
// See kUsage for the options and exit codes.
#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CheckerConfig.h"
#include "CheckstyleReport.h"
#include "FindingFilter.h"
#include "FindingJson.h"
#include "FindingText.h"
#include "HostRules.h"
#include "KOLVAdvMergeReporter.h"
#include "KOLVFindingKind.h"
#include "KOLVIniFile.h"
#include "KOLVMergeSwitch.h"
#include "KOLVShownPath.h"
#include "KOLVVisibleText.h"
#include "ModelFindings.h"
#include "ModelPaths.h"
#include "ModelProgress.h"
#include "ModelWorkers.h"
#include "PlantModelReader.h"
#include "ReportCollector.h"
#include "ReportedLoad.h"
#include "RuleTrial.h"
#include "SarifLog.h"
#include "ShownPaths.h"
#include "SourceText.h"
#include "StandardInputText.h"
#include "Suppressions.h"
#include "Terminal.h"

namespace {

using hostrules::LoadOutcome;
using hostrules::MapKind;
using hostrules::RuleSet;
using Json = FindingJson::Json;
using Severity = KOLVAdvMergeFinding::Severity;
using Findings = std::vector<KOLVAdvMergeFinding>;

const char kUsage[] =
    R"(usage: xmplant-rules [OPTION...] [--] [RULES_FILE...]
       xmplant-rules [OPTION...] --ini XMPLANT_INI
       xmplant-rules --help | --version

Checks advanced merge rules files. For each RULES_FILE ("-": standard input) it
prints what is wrong with it, one finding a line in the form

  FILE:LINE:COLUMN: warning: message [code]

("error:" for what makes the file fail to load), then every rule filed, by map
(S3DType, ComponentClass) in key order: the key, the operation, the selectors
(name=value) and the exclusion groups; then what Load returned, how many rules
each map holds, and every warning fired while loading. On a terminal each
finding is in colour (not with NO_COLOR set) and shows its source line with a
caret under the column. Values from the files and the environment are printed
with control characters, bidi controls and line separators escaped (\x1B,
\u202E), so that a finding is always one line.

Without RULES_FILE, asks the merge switch for the rules file in effect, exactly
as a host does, and explains its decision step by step: the XMpLant home comes
from XMpLantHomeOVERRIDE, or else from QABInstallPath; the file is named by
Merge= in the [filter] section of Ini/XmPlant.ini, or else is
Filter/Advanced_Merge.xml. Findings about the environment name the variable.

With --ini, reads XMPLANT_INI as the merge switch reads the Ini/XmPlant.ini of
a home, explains each line that matters, and names the rules file it gives.

What is shown can be chosen: a rules file can turn codes off in a comment,

  <!-- xmplant-rules: disable=duplicate-key -->       for the next element
  <!-- xmplant-rules: disable-file=unknown-element --> for the whole file

and a file .xmplant-rules in the rules file's folder can hold the lines

  exclude = CODE,CODE
  severity = error

Each code is explained in the documentation at the anchor of its name: the
codes about rules files in docs/rules-file.md (rules-file.md#duplicate-key),
those about XmPlant.ini and the environment in docs/configuration.md
(configuration.md#ini-comment).

Options:
  --format FORMAT  text (the default), gcc (the findings only, one a line,
              never in colour), json, sarif (SARIF 2.1.0) or checkstyle
  --json      the same as --format json: one document, or an array of
              documents for several files, each with its findings as objects
  --strict    exit with status 3 when anything was found, warnings included
  --quiet     print the findings only
  --exclude CODE  do not show findings of CODE (several: CODE,CODE, or the
              option again)
  --severity LEVEL  show only findings of LEVEL (error or warning) and above
  --color WHEN  colour and source lines: auto (on a terminal), always, never
  --model MODEL  also try the rules on the plant model MODEL as the demo
              host applies them, and point at each rule that acts on nothing
              (with the model's nearest value), each selector no item
              satisfies, each exclusion group that keeps nothing out and each
              rule that an S3DType rule overrides (exit status 2: the model
              cannot be read, or is no plant model). Given again, or naming a
              folder (every .xml file below it), the rules are tried on every
              model of the plant at once, and a rule is judged on all of them:
              what it does in only some models is no finding
  --models LIST  also try the rules on each model that the file LIST names,
              one path a line ("-": standard input)
  --jobs N    read the models on N workers (default: one per core); on a
              terminal, standard error shows how many models are done
  --ini FILE  check FILE as an XmPlant.ini (exit status 1: it names no rules
              file, so advanced merging would be off)
  --          end of the options: every later argument is a rules file
  --help      print this text and exit
  --version   print the version and exit

Exit status:
  0  every rules file was loaded (with --strict: and nothing was found)
  1  advanced merging is off, or no XMpLant home was found
  2  a rules file could not be loaded, bad usage, the output was lost, or
     memory ran out
  3  with --strict: every rules file was loaded, but something was found
)";

enum ExitStatus { kLoaded = 0, kNoRules = 1, kFailed = 2, kFound = 3 };

enum class Format { kText, kGcc, kJson, kSarif, kCheckstyle };
enum class Colour { kAuto, kAlways, kNever };

constexpr int kLabelWidth = 25;  // the column where the values of the text output start

const char* const kHomeVariables[] = {"XMpLantHomeOVERRIDE", "QABInstallPath"};
const char kStandardInput[] = "-";

struct Options {
  Format format = Format::kText;
  Colour colour = Colour::kAuto;
  bool strict = false;
  bool quiet = false;
  FindingFilter filter;                 // from the command line; each folder's config adds to it
  bool severityChosen = false;          // --severity was given
  std::vector<std::string> rulesFiles;  // none: ask the merge switch
  std::optional<std::string> ini;       // --ini: check this XmPlant.ini alone
  ModelPaths models;                    // --model, --models: try the rules on these models
  unsigned jobs = ModelWorkers::DefaultJobs();  // --jobs: the workers that read the models
};

using Collector = ReportCollector;

bool IsNote(const KOLVAdvMergeFinding& finding) {
  return finding.severity == Severity::kNote;
}

bool AnyFinding(const Findings& reports) {
  return std::any_of(reports.begin(), reports.end(),
                     [](const KOLVAdvMergeFinding& finding) { return !IsNote(finding); });
}

bool AnyError(const Findings& reports) {
  return std::any_of(reports.begin(), reports.end(), [](const KOLVAdvMergeFinding& finding) {
    return finding.severity == Severity::kError;
  });
}

// Leaves out the findings that `filter` does not show.
void Filter(Findings& reports, const FindingFilter& filter) {
  reports.erase(
      std::remove_if(reports.begin(), reports.end(),
                     [&](const KOLVAdvMergeFinding& finding) { return !filter.Shows(finding); }),
      reports.end());
}

// What the merge switch decided in this environment, and how.
struct SwitchCheck {
  std::vector<std::optional<std::string>> variables;  // values of kHomeVariables
  KOLVMergeSwitch::Answer answer;
  Findings reports;  // every step and finding, in order
};

// What the rules did to a plant: the trial of every model that could be read, added up in
// the order of the models, and which of them could.
struct PlantCheck {
  std::vector<std::string> models;  // as given, folders expanded
  std::vector<bool> read;           // per model: it was read as a plant model
  std::optional<RuleTrial> trial;   // over the models read
};

// What one rules file gave.
struct FileCheck {
  std::string path;       // as given ("-": standard input)
  bool readable = false;  // the file could be opened
  bool failed = false;    // it could not be loaded
  LoadOutcome load;
  RuleSet rules;
  SourceText source;  // its lines, shown under the findings
  Findings reports;   // the reader's, then the checker's own about the file as a whole
  PlantCheck plant;   // what its rules did to the models, when there are any
};

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

KOLVAdvMergeFinding FileFinding(const std::string& path, KOLVFindingKind kind,
                                std::string message) {
  KOLVAdvMergeFinding finding = KOLVFindingOf(kind);
  finding.file = path;
  finding.message = std::move(message);
  return finding;
}

SwitchCheck CheckSwitch(const FindingFilter& filter) {
  SwitchCheck check;
  for (const char* name : kHomeVariables) {
    check.variables.push_back(Variable(name));
  }
  Collector collector;
  check.answer = KOLVMergeSwitch(&collector).Decide();
  check.reports = std::move(collector.reports);
  Filter(check.reports, filter);
  return check;
}

// Tries the loaded rules on each model, on the workers, and adds what the trial of the plant
// found; each model that cannot be read, or is no plant model, is named with its reason.
void TryOnModels(const Options& options, FileCheck& check) {
  const std::vector<std::string>& models = options.models.Paths();
  const RulePositions positions = RulePositions::Of(check.path, check.reports);
  const RuleTrial blank(check.rules, positions);
  const std::vector<std::string> copied = blank.AttributeNames();
  std::vector<std::optional<RuleTrial>> trials(models.size());
  std::vector<std::optional<KOLVAdvMergeFinding>> refusals(models.size());
  ModelProgress progress(models.size());
  ModelWorkers::ForEach(
      models.size(), options.jobs,
      [&](std::size_t i) {
        RuleTrial trial = blank;
        try {
          PlantModelReader::Read(
              models[i], [&trial](const PlantItem& item) { trial.Decide(item); }, &copied);
          trials[i] = std::move(trial);
        } catch (const PlantModelReader::NotAModel& error) {
          refusals[i] = ModelFindings::NotAModel(models[i], error.what());
        } catch (const PlantModelReader::Error& error) {
          refusals[i] = ModelFindings::Unreadable(models[i], error.what());
        }
      },
      &progress);
  check.plant.models = models;
  check.plant.trial = RuleTrial::OfPlant(check.rules, positions);
  for (std::size_t i = 0; i < models.size(); ++i) {
    check.plant.read.push_back(trials[i].has_value());
    if (trials[i]) {
      check.plant.trial->Add(*trials[i]);
    } else {
      check.reports.push_back(std::move(*refusals[i]));
    }
  }
  if (check.plant.trial->Counted().models == 0) {
    check.plant.trial.reset();  // no model to judge the rules on
    return;
  }
  for (KOLVAdvMergeFinding& finding : ModelFindings::Of(*check.plant.trial)) {
    check.reports.push_back(std::move(finding));
  }
}

// Loads the file the way a host does, through the same load, with a reporter passed (from
// `path`, or for standard input from its bytes), and tries it on the model when there is one.
// A refusal that the reader did not explain itself still becomes a finding, so that no failure
// goes unnamed.
void Load(FileCheck& check, const Options& options) {
  const bool standardInput = check.path == kStandardInput;
  std::string bytes;
  if (standardInput && !StandardInputText::Read(bytes)) {
    check.reports.push_back(
        FileFinding(check.path, KOLVFindingKind::kNotReadable, "cannot be read"));
    return;
  }
  Collector collector;
  check.load = standardInput ? ReportedLoadOfBytes(check.rules, bytes, kStandardInput, collector,
                                                   check.readable)
                             : ReportedLoad(check.rules, check.path, collector, check.readable);
  check.reports = std::move(collector.reports);
  // The reader names the file by the host string's text, which stands U+FFFD for bytes of a
  // name that are not UTF-8: its findings are filed under the path as it was given, with the
  // checker's own.
  for (KOLVAdvMergeFinding& finding : check.reports) {
    finding.file = check.path;
  }
  // The lines under the findings and the suppression comments: the bytes the load read, so
  // that the file is read once, and a pipe or a device is never opened again.
  check.source = SourceText::Of(standardInput ? bytes : collector.rulesFile);
  if (!options.models.Empty() && check.load.result >= 0) {
    TryOnModels(options, check);
  }
  // In the order of the file, as a rule author reads it; the reader decides in another order.
  Collector::SortByPlace(check.reports);
  if (check.load.result < 0 && !AnyError(check.reports)) {
    check.reports.push_back(
        FileFinding(check.path, KOLVFindingKind::kLoadFailed, "the reader refused the file"));
  }
}

// Checks one rules file and keeps the findings that the options, the folder's config file and
// the file's own comments let through. A config file that cannot be read is bad usage.
std::unique_ptr<FileCheck> CheckFile(const Options& options, const std::string& path,
                                     std::string& problem) {
  auto check = std::make_unique<FileCheck>();
  check->path = path;
  FindingFilter filter = options.filter;
  if (path != kStandardInput) {
    const CheckerConfig config = CheckerConfig::ForRulesFile(path);
    problem = config.Problem();
    config.ApplyTo(filter, options.severityChosen);
  }
  Load(*check, options);
  // Decided before the filter: a hidden error (a model that cannot be read) still fails.
  check->failed = !check->readable || check->load.result < 0 || AnyError(check->reports);
  filter.SetSuppressions(Suppressions::Of(check->source));
  Filter(check->reports, filter);
  return check;
}

// The paths that the merge switch composed, shown with single separators in every output: in
// its own findings (the home's files, the rules file it names) and in those of the rules file
// that was read by the path as the switch gave it.
void ShowSwitchPaths(SwitchCheck& switchCheck, std::vector<std::unique_ptr<FileCheck>>& files) {
  std::vector<std::string> paths{switchCheck.answer.rulesFilePath};
  for (const KOLVAdvMergeFinding& report : switchCheck.reports) {
    paths.push_back(report.file);
  }
  ShowPathsClean(switchCheck.reports, paths);
  for (const std::unique_ptr<FileCheck>& file : files) {
    ShowPathsClean(file->reports, {file->path});
    file->path = KOLVShownPath(file->path);
  }
}

bool MergingOff(const std::optional<SwitchCheck>& switchCheck) {
  return switchCheck && switchCheck->answer.reason != KOLVMergeSwitch::Reason::kOn;
}

ExitStatus StatusOf(const Options& options, const std::optional<SwitchCheck>& switchCheck,
                    const std::vector<const FileCheck*>& files) {
  bool found = switchCheck && AnyFinding(switchCheck->reports);
  for (const FileCheck* file : files) {
    if (file->failed) {
      return kFailed;
    }
    found = found || AnyFinding(file->reports);
  }
  if (MergingOff(switchCheck)) {
    return kNoRules;
  }
  return options.strict && found ? kFound : kLoaded;
}

// Why no home was found, as the switch says.
std::string NoHomeText(const SwitchCheck& check) {
  switch (check.answer.homeMiss) {
    case KOLVMergeSwitch::HomeMiss::kOverrideMissing:
      return "no XMpLant home found (XMpLantHomeOVERRIDE names no existing path)";
    case KOLVMergeSwitch::HomeMiss::kNoVariable:
      return "no XMpLant home found (neither variable is set)";
    case KOLVMergeSwitch::HomeMiss::kNoEntry:
    case KOLVMergeSwitch::HomeMiss::kNone:
      break;
  }
  return "no XMpLant home found (no entry of QABInstallPath leads to one)";
}

std::string HomeText(const SwitchCheck& check) {
  return check.answer.reason == KOLVMergeSwitch::Reason::kNoHome ? NoHomeText(check) : "found";
}

// --- text ---

// Every line of `text` escaped, the line ends kept.
std::string VisibleLines(const std::string& text) {
  std::string shown;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    shown += KOLVVisibleText(std::string_view(text).substr(start, end - start)) + "\n";
  }
  return shown + KOLVVisibleText(std::string_view(text).substr(start));
}

class TextOutput {
 public:
  explicit TextOutput(const Options& options) : options_(options), findingText_(StyleOf(options)) {}

  void Print(const std::optional<SwitchCheck>& switchCheck,
             const std::vector<const FileCheck*>& files) const;
  // The findings, or with notes every report.
  void PrintReports(const Findings& reports, bool withNotes,
                    const SourceText* source = nullptr) const;
  void PrintField(const std::string& label, const std::string& value) const;

 private:
  static FindingText::Style StyleOf(const Options& options) {
    const bool terminal = options.format == Format::kText &&
                          (options.colour == Colour::kAlways ||
                           (options.colour == Colour::kAuto && Terminal::OutputIsTerminal()));
    const bool colour = options.format == Format::kText &&
                        (options.colour == Colour::kAlways ||
                         (options.colour == Colour::kAuto && Terminal::OutputTakesColour()));
    return {colour, terminal, Terminal::OutputColumns()};
  }
  void PrintSwitch(const SwitchCheck& check) const;
  void PrintRule(const std::string& key, const KOLVAdvMerge& rule) const;
  void PrintRules(const RuleSet& rules) const;
  void PrintTotals(const FileCheck& check) const;
  void PrintFile(const FileCheck& check) const;

  const Options& options_;
  const FindingText findingText_;
};

void TextOutput::PrintReports(const Findings& reports, bool withNotes,
                              const SourceText* source) const {
  for (const KOLVAdvMergeFinding& report : reports) {
    if (withNotes || !IsNote(report)) {
      std::cout << findingText_.Of(report, source);
    }
  }
}

void TextOutput::PrintField(const std::string& label, const std::string& value) const {
  std::cout << std::left << std::setw(kLabelWidth) << label << KOLVVisibleText(value) << "\n";
}

void TextOutput::PrintSwitch(const SwitchCheck& check) const {
  std::cout << "Environment\n";
  for (std::size_t i = 0; i < check.variables.size(); ++i) {
    const auto& value = check.variables[i];
    PrintField(std::string("  ") + kHomeVariables[i], value ? *value : "(not set)");
  }
  PrintField("XMpLant home", HomeText(check));
  PrintField("Advanced merging",
             check.answer.reason == KOLVMergeSwitch::Reason::kOn ? "on" : "off");
  std::cout << "\nHow the merge switch decided\n";
  PrintReports(check.reports, true);
  std::cout << "\n";
}

void TextOutput::PrintRule(const std::string& key, const KOLVAdvMerge& rule) const {
  std::cout << "  " << KOLVVisibleText(key) << "\n";
  PrintField("    operation", hostrules::OperationName(rule.GetOperation()));
  PrintField("    selectors",
             hostrules::JoinSelectors(hostrules::SelectorTexts(rule.GetSelectors())));
  for (const auto* group : rule.GetExclusion()) {
    if (group != nullptr) {
      PrintField("    exclusion", hostrules::JoinSelectors(hostrules::SelectorTexts(*group)));
    }
  }
}

void TextOutput::PrintRules(const RuleSet& rules) const {
  for (MapKind kind : hostrules::kMapKinds) {
    std::cout << "\n" << hostrules::MapName(kind) << " rules (" << rules.Count(kind) << ")\n";
    for (const auto& [key, rule] : rules.Sorted(kind)) {
      PrintRule(key, *rule);
    }
  }
}

void TextOutput::PrintTotals(const FileCheck& check) const {
  const LoadOutcome& load = check.load;
  std::cout << "\n";
  PrintField("Load returned", std::to_string(load.result));
  for (MapKind kind : hostrules::kMapKinds) {
    PrintField(std::string("Filed in ") + hostrules::MapName(kind),
               std::to_string(check.rules.Count(kind)));
  }
  PrintField("Warnings", load.warnings.empty() ? "none" : std::to_string(load.warnings.size()));
  for (const std::string& warning : load.warnings) {
    std::cout << "  " << KOLVVisibleText(warning) << "\n";
  }
}

void TextOutput::PrintFile(const FileCheck& check) const {
  PrintField("Rules file", check.path);
  PrintReports(check.reports, false, &check.source);
  if (!check.readable) {
    return;
  }
  if (!check.load.parserReport.empty()) {
    std::cout << "\nParser report\n" << VisibleLines(check.load.parserReport);
  }
  if (check.load.result < 0) {
    std::cout << "\nLoad failed (" << check.load.result << "): no rules were filed.\n";
    return;
  }
  PrintRules(check.rules);
  PrintTotals(check);
}

void TextOutput::Print(const std::optional<SwitchCheck>& switchCheck,
                       const std::vector<const FileCheck*>& files) const {
  if (options_.quiet || options_.format == Format::kGcc) {
    if (switchCheck) {
      PrintReports(switchCheck->reports, false);
    }
    for (const FileCheck* file : files) {
      PrintReports(file->reports, false, &file->source);
    }
    return;
  }
  if (switchCheck) {
    PrintSwitch(*switchCheck);
  }
  if (MergingOff(switchCheck)) {
    std::cout << "No rules file is in effect.\n";
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::cout << (i > 0 ? "\n" : "");
    PrintFile(*files[i]);
  }
}

// --- JSON ---

// The reports as objects: the findings only, or every report.
Json ReportsJson(const Findings& reports, bool withNotes) {
  Json list = Json::array();
  for (const KOLVAdvMergeFinding& report : reports) {
    if (withNotes || !IsNote(report)) {
      list.push_back(FindingJson::Of(report));
    }
  }
  return list;
}

Json SelectorsJson(const std::vector<const KOLVAdvMergeSelection*>& selectors) {
  Json list = Json::array();
  for (const auto& [name, value] : hostrules::SelectorTexts(selectors)) {
    list.push_back({{"name", name}, {"value", value}});
  }
  return list;
}

Json RuleJson(const std::string& key, const KOLVAdvMerge& rule) {
  Json exclusions = Json::array();
  for (const auto* group : rule.GetExclusion()) {
    if (group != nullptr) {
      exclusions.push_back(SelectorsJson(*group));
    }
  }
  return {{"key", key},
          {"operation", hostrules::OperationName(rule.GetOperation())},
          {"selectors", SelectorsJson(rule.GetSelectors())},
          {"exclusions", exclusions}};
}

Json SwitchJson(const SwitchCheck& check) {
  Json environment = Json::object();
  for (std::size_t i = 0; i < check.variables.size(); ++i) {
    const auto& value = check.variables[i];
    environment[kHomeVariables[i]] = value ? Json(*value) : Json();
  }
  const bool on = check.answer.reason == KOLVMergeSwitch::Reason::kOn;
  return {{"environment", environment},
          {"result", on ? 1 : 0},
          {"reason", KOLVMergeSwitch::ReasonName(check.answer.reason)},
          {"homeFound", check.answer.reason != KOLVMergeSwitch::Reason::kNoHome},
          {"home", HomeText(check)},
          {"merging", on},
          {"steps", ReportsJson(check.reports, true)}};
}

// What the rules did to the models: each model and whether it was read, over how many the
// rules were judged, and for each rule its hits and the models it acted in.
Json TrialJson(const PlantCheck& plant) {
  Json models = Json::array();
  for (std::size_t i = 0; i < plant.models.size(); ++i) {
    models.push_back({{"path", plant.models[i]}, {"read", bool(plant.read[i])}});
  }
  Json rules = Json::array();
  if (plant.trial) {
    for (const RuleTrial::Effect& effect : plant.trial->Effects()) {
      Json actedIn = Json::array();
      std::size_t place = 0;  // among the models read, which the trial numbers
      for (std::size_t i = 0; i < plant.models.size(); ++i) {
        if (!plant.read[i]) {
          continue;
        }
        if (std::binary_search(effect.actedIn.begin(), effect.actedIn.end(), place)) {
          actedIn.push_back(plant.models[i]);
        }
        ++place;
      }
      rules.push_back({{"line", effect.line},
                       {"map", hostrules::MapName(effect.map)},
                       {"key", effect.key},
                       {"operation", hostrules::OperationName(effect.rule->GetOperation())},
                       {"hits", effect.hits.count},
                       {"actedIn", actedIn}});
    }
  }
  return {{"models", models},
          {"judgedOver", plant.trial ? plant.trial->Counted().models : 0},
          {"rules", rules}};
}

void AddLoadJson(const FileCheck& check, Json& document) {
  Json rules = Json::object();
  for (MapKind kind : hostrules::kMapKinds) {
    Json list = Json::array();
    for (const auto& [key, rule] : check.rules.Sorted(kind)) {
      list.push_back(RuleJson(key, *rule));
    }
    rules[hostrules::MapName(kind)] = list;
  }
  document["load"] = check.load.result;
  document["parserReport"] = check.load.parserReport;
  document["warnings"] = check.load.warnings;
  document["rules"] = rules;
  if (!check.plant.models.empty()) {
    document["trial"] = TrialJson(check.plant);
  }
}

// One document: the switch (when it was asked), the file (when there is one), the findings
// of both, and the exit status that this document alone would give.
Json DocumentJson(const Options& options, const std::optional<SwitchCheck>& switchCheck,
                  const FileCheck* file) {
  Json document = {{"version", KOLV_PROJECT_VERSION}};
  Json findings = Json::array();
  if (switchCheck) {
    document["switch"] = SwitchJson(*switchCheck);
    findings = ReportsJson(switchCheck->reports, false);
  }
  document["rulesFile"] = file != nullptr ? Json(file->path) : Json();
  if (file != nullptr) {
    for (Json& finding : ReportsJson(file->reports, false)) {
      findings.push_back(std::move(finding));
    }
    if (file->readable) {
      AddLoadJson(*file, document);
    } else {
      document["error"] = "cannot open " + file->path;
    }
  }
  document["findings"] = findings;
  document["exitStatus"] = StatusOf(
      options, switchCheck,
      file != nullptr ? std::vector<const FileCheck*>{file} : std::vector<const FileCheck*>{});
  return document;
}

void PrintJson(const Json& document) {
  std::cout << document.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
}

// --- the formats of findings alone ---

// The findings of the switch and of every file, in SARIF or checkstyle; true when `format`
// is one of those.
bool PrintFindingsOnly(const Options& options, const Findings& switchReports,
                       const std::vector<const FileCheck*>& files) {
  if (options.format == Format::kSarif) {
    SarifLog log(KOLV_PROJECT_VERSION);
    for (const KOLVAdvMergeFinding& finding : switchReports) {
      log.Add(finding);
    }
    for (const FileCheck* file : files) {
      for (const KOLVAdvMergeFinding& finding : file->reports) {
        log.Add(finding);
      }
    }
    PrintJson(log.Document());
    return true;
  }
  if (options.format == Format::kCheckstyle) {
    CheckstyleReport report;
    for (const KOLVAdvMergeFinding& finding : switchReports) {
      report.Add(finding);
    }
    for (const FileCheck* file : files) {
      report.AddFile(file->path);
      for (const KOLVAdvMergeFinding& finding : file->reports) {
        report.Add(finding);
      }
    }
    std::cout << report.Text();
    return true;
  }
  return false;
}

// --- an XmPlant.ini alone ---

// Scans the file as the merge switch scans a home's XmPlant.ini, and shows what it found.
ExitStatus CheckIni(const Options& options, const std::string& path) {
  Collector collector;
  KOLVMergeSwitch::IniScan scan;
  KOLVIniFile ini(path);
  const bool opened = ini.GetStatus() != KOLVIniFile::Status::kCannotOpen &&
                      ini.GetStatus() != KOLVIniFile::Status::kAbsent;
  if (opened) {
    scan = KOLVMergeSwitch(&collector).ScanIniFile(ini, path);
  } else {
    collector.reports.push_back(
        FileFinding(path, KOLVFindingKind::kNotReadable, "cannot be opened"));
  }
  Findings& reports = collector.reports;
  Filter(reports, options.filter);
  const ExitStatus status = !opened || scan.unreadable              ? kFailed
                            : !scan.value                           ? kNoRules
                            : options.strict && AnyFinding(reports) ? kFound
                                                                    : kLoaded;
  if (PrintFindingsOnly(options, reports, {})) {
    return status;
  }
  if (options.format == Format::kJson) {
    PrintJson({{"version", KOLV_PROJECT_VERSION},
               {"ini", path},
               {"rulesFileName", scan.value ? Json(*scan.value) : Json()},
               {"line", FindingJson::Number(scan.line)},
               {"steps", ReportsJson(reports, true)},
               {"findings", ReportsJson(reports, false)},
               {"exitStatus", status}});
    return status;
  }
  const TextOutput text(options);
  const bool findingsOnly = options.quiet || options.format == Format::kGcc;
  text.PrintReports(reports, !findingsOnly);
  if (!findingsOnly) {
    text.PrintField("Rules file named", scan.value ? *scan.value : "none: advanced merging is off");
  }
  return status;
}

// --- command line ---

int BadUsage(const std::string& problem) {
  std::cerr << "xmplant-rules: " << KOLVVisibleText(problem) << " (try --help)\n";
  return kFailed;
}

std::optional<Format> FormatNamed(const std::string& name) {
  static const std::pair<const char*, Format> kFormats[] = {{"text", Format::kText},
                                                            {"gcc", Format::kGcc},
                                                            {"json", Format::kJson},
                                                            {"sarif", Format::kSarif},
                                                            {"checkstyle", Format::kCheckstyle}};
  for (const auto& [word, format] : kFormats) {
    if (name == word) {
      return format;
    }
  }
  return std::nullopt;
}

std::optional<Colour> ColourNamed(const std::string& name) {
  return name == "auto"     ? std::optional<Colour>(Colour::kAuto)
         : name == "always" ? std::optional<Colour>(Colour::kAlways)
         : name == "never"  ? std::optional<Colour>(Colour::kNever)
                            : std::nullopt;
}

// Reads the command line into `options`; a problem, or empty. --help and --version are
// answered by main before.
std::string ReadOptions(int argc, char** argv, Options& options) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (optionsEnded || argument == kStandardInput || argument.empty() || argument[0] != '-') {
      options.rulesFiles.push_back(argument);
      continue;
    }
    // "--name=value" and "--name value" alike, for the options that take a value.
    std::optional<std::string> value;
    const std::size_t equals = argument.find('=');
    if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
      argument.resize(equals);
    }
    const bool takesValue = argument == "--format" || argument == "--exclude" ||
                            argument == "--severity" || argument == "--color" ||
                            argument == "--ini" || argument == "--model" ||
                            argument == "--models" || argument == "--jobs";
    if (takesValue && !value) {
      if (i + 1 >= argc) {
        return argument + " needs a value";
      }
      value = argv[++i];
    } else if (!takesValue && value) {
      return "unknown option " + std::string(argv[i]);
    }
    if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--json") {
      options.format = Format::kJson;
    } else if (argument == "--strict") {
      options.strict = true;
    } else if (argument == "--quiet") {
      options.quiet = true;
    } else if (argument == "--ini") {
      options.ini = *value;
    } else if (argument == "--model" || argument == "--models") {
      try {
        argument == "--model" ? options.models.Add(*value) : options.models.AddListed(*value);
      } catch (const std::runtime_error& problem) {
        return problem.what();
      }
    } else if (argument == "--jobs") {
      const std::optional<unsigned> jobs = ModelWorkers::JobsNamed(*value);
      if (!jobs) {
        return "--jobs takes a number of workers from 1, not " + *value;
      }
      options.jobs = *jobs;
    } else if (argument == "--exclude") {
      options.filter.Exclude(*value);
    } else if (argument == "--format") {
      const std::optional<Format> format = FormatNamed(*value);
      if (!format) {
        return "unknown format " + *value;
      }
      options.format = *format;
    } else if (argument == "--severity") {
      const auto least = FindingFilter::SeverityNamed(*value);
      if (!least) {
        return "unknown severity " + *value;
      }
      options.filter.SetLeast(*least);
      options.severityChosen = true;
    } else if (argument == "--color") {
      const std::optional<Colour> colour = ColourNamed(*value);
      if (!colour) {
        return "--color takes auto, always or never, not " + *value;
      }
      options.colour = *colour;
    } else {
      return "unknown option " + argument;
    }
  }
  return {};
}

int Check(const Options& options) {
  if (options.ini) {
    if (!options.rulesFiles.empty()) {
      return BadUsage("--ini takes no rules files");
    }
    return CheckIni(options, *options.ini);
  }

  std::optional<SwitchCheck> switchCheck;
  std::vector<std::string> paths = options.rulesFiles;
  if (paths.empty()) {
    switchCheck = CheckSwitch(options.filter);
    if (!MergingOff(switchCheck)) {
      paths.push_back(switchCheck->answer.rulesFilePath);
    }
  }
  std::vector<std::unique_ptr<FileCheck>> files;
  std::vector<const FileCheck*> checked;
  for (const std::string& path : paths) {
    std::string problem;
    files.push_back(CheckFile(options, path, problem));
    if (!problem.empty()) {
      std::cerr << "xmplant-rules: " << KOLVVisibleText(problem) << "\n";
      return kFailed;
    }
    checked.push_back(files.back().get());
  }
  if (switchCheck) {
    ShowSwitchPaths(*switchCheck, files);
  }

  if (PrintFindingsOnly(options, switchCheck ? switchCheck->reports : Findings{}, checked)) {
    return StatusOf(options, switchCheck, checked);
  }
  if (options.format == Format::kJson) {
    Json output;
    if (checked.size() <= 1) {
      output = DocumentJson(options, switchCheck, checked.empty() ? nullptr : checked[0]);
    } else {
      output = Json::array();
      for (const FileCheck* file : checked) {
        output.push_back(DocumentJson(options, switchCheck, file));
      }
    }
    PrintJson(output);
  } else {
    TextOutput(options).Print(switchCheck, checked);
  }
  return StatusOf(options, switchCheck, checked);
}

// The output is lost when writing or flushing standard output failed (a full disk, a closed
// pipe): then the status must not say that all went well.
int Delivered(int status) {
  std::cout.flush();
  if (!std::cout || std::ferror(stdout) != 0) {
    std::cerr << "xmplant-rules: cannot write standard output\n";
    return kFailed;
  }
  return status;
}

}  // namespace

// Running out of memory anywhere (a huge model, a worker's trial) ends the run with a message
// and the status of a failed run, as the demo ends, rather than an abort.
int main(int argc, char** argv) try {
  for (int i = 1; i < argc && std::string(argv[i]) != "--"; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::cout << kUsage;
      return Delivered(kLoaded);
    }
    if (argument == "--version") {
      std::cout << "xmplant-rules " << KOLV_PROJECT_VERSION << "\n";
      return Delivered(kLoaded);
    }
  }
  Options options;
  const std::string problem = ReadOptions(argc, argv, options);
  if (!problem.empty()) {
    return BadUsage(problem);
  }
  return Delivered(Check(options));
} catch (const std::bad_alloc&) {
  std::cerr << "xmplant-rules: out of memory\n";
  return kFailed;
}
