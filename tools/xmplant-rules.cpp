// xmplant-rules: the checker of advanced merge rules files and of the merge switch. For each
// rules file (or the one the XMpLant home of the environment puts in effect) it says what the
// library decided and why, points at every mistake with file, line and column, and lists the
// rules filed. The findings come from the library's own decisions, reported to an observer
// while the merge switch and Load run: the checker holds no rule of the formats itself.
// See kUsage for the options and exit codes.
#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "HostRules.h"
#include "KOLVAdvMergeObserver.h"
#include "KOLVFindingKind.h"
#include "KOLVIniFile.h"
#include "KOLVMergeSwitch.h"
#include "ModelFindings.h"
#include "PlantModelReader.h"
#include "ReportCollector.h"
#include "ReportedLoad.h"
#include "RuleTrial.h"

namespace {

using hostrules::LoadOutcome;
using hostrules::MapKind;
using hostrules::RuleSet;
using Json = nlohmann::ordered_json;  // keeps the fields in the order they are written
using Severity = KOLVAdvMergeFinding::Severity;
using Findings = std::vector<KOLVAdvMergeFinding>;

// The exit codes and option names written here are repeated as code in ExitStatus and main, so a
// change in one place needs the same change in the other.
const char kUsage[] =
    R"(usage: xmplant-rules [--json] [--strict] [--quiet] [--model MODEL] [RULES_FILE...]
       xmplant-rules [--json] [--strict] [--quiet] --ini XMPLANT_INI
       xmplant-rules --help | --version

Checks advanced merge rules files. For each RULES_FILE it prints what is wrong
with it, one finding a line in the form

  FILE:LINE:COLUMN: warning: message [code]

("error:" for what makes the file fail to load), then every rule filed, by map
(S3DType, ComponentClass) in key order: the key, the operation, the selectors
(name=value) and the exclusion groups; then what Load returned, how many rules
each map holds, and every warning fired while loading.

Without RULES_FILE, asks the merge switch for the rules file in effect, exactly
as a host does, and explains its decision step by step: the XMpLant home comes
from XMpLantHomeOVERRIDE, or else from QABInstallPath; the file is named by
Merge= in the [filter] section of Ini/XmPlant.ini, or else is
Filter/Advanced_Merge.xml. Findings about the environment name the variable.

With --ini, reads XMPLANT_INI as the merge switch reads the Ini/XmPlant.ini of
a home, explains each line that matters, and names the rules file it gives.

Options:
  --json      print the same as JSON: one document, or an array of documents
              for several files, each with its findings as objects
  --strict    exit with status 3 when anything was found, warnings included
  --quiet     print the findings only
  --ini FILE  check FILE as an XmPlant.ini (exit status 1: it names no rules
              file, so advanced merging would be off)
  --model MODEL  also try the rules on the plant model MODEL as the demo
              host applies them, and point at each rule that acts on nothing
              (with the model's nearest value), each selector no item
              satisfies, each exclusion group that keeps nothing out and each
              rule that an S3DType rule overrides (exit status 2: the model
              cannot be read)
  --help      print this text and exit
  --version   print the version and exit

Exit status:
  0  every rules file was loaded (with --strict: and nothing was found)
  1  advanced merging is off, or no XMpLant home was found
  2  a rules file could not be loaded, or bad usage
  3  with --strict: every rules file was loaded, but something was found
)";

// These numbers leave the program as its exit status and also appear as "exitStatus" in the JSON
// documents. The enum is unscoped, so its values convert to int without a cast in both places.
enum ExitStatus { kLoaded = 0, kNoRules = 1, kFailed = 2, kFound = 3 };

// std::setw sets a minimum, so a longer label is not cut but pushes its value to the right. "
// XMpLantHomeOVERRIDE" has 21 characters and gets 4 spaces.
constexpr int kLabelWidth = 25;  // the column where the values of the text output start

// The position in this array links a name to its value: CheckSwitch fills SwitchCheck::variables
// in this order, and PrintSwitch and SwitchJson read both by the same index.
const char* const kHomeVariables[] = {"XMpLantHomeOVERRIDE", "QABInstallPath"};

// main fills this once and the rest of the program only reads it. A set ini excludes rulesFiles;
// main refuses the two together.
struct Options {
  bool json = false;
  bool strict = false;
  bool quiet = false;
  std::vector<std::string> rulesFiles;  // none: ask the merge switch
  std::optional<std::string> ini;       // --ini: check this XmPlant.ini alone
  std::optional<std::string> model;     // --model: try the rules on this plant model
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

// What the merge switch decided in this environment, and how.
struct SwitchCheck {
  // An empty optional means the variable is not set, which the output keeps apart from a variable
  // set to an empty text.
  std::vector<std::optional<std::string>> variables;  // values of kHomeVariables
  KOLVMergeSwitch::Answer answer;
  Findings reports;  // every step and finding, in order
};

// What one rules file gave.
struct FileCheck {
  std::string path;
  // Stays false unless the load sets it. PrintFile, DocumentJson and StatusOf test it separately
  // from load.result, because a file that was not opened has no load details to show.
  bool readable = false;  // the file could be opened
  LoadOutcome load;
  RuleSet rules;
  Findings reports;  // the reader's, then the checker's own about the file as a whole
};

// Copies the value at once, since the pointer from std::getenv can become invalid when the
// environment changes. The null test comes first because a std::string cannot be built from a null
// pointer.
std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// Starts from what KOLVFindingOf gives for the kind and replaces only file and message. It sets no
// line or column, as the finding concerns the file as a whole.
KOLVAdvMergeFinding FileFinding(const std::string& path, KOLVFindingKind kind,
                                std::string message) {
  KOLVAdvMergeFinding finding = KOLVFindingOf(kind);
  finding.file = path;
  finding.message = std::move(message);
  return finding;
}

SwitchCheck CheckSwitch() {
  SwitchCheck check;
  for (const char* name : kHomeVariables) {
    check.variables.push_back(Variable(name));
  }
  Collector collector;
  // The collector is passed by address and must outlive the call. The switch object is a temporary
  // that is gone at the end of this statement, so the reports can be moved out afterwards.
  check.answer = KOLVMergeSwitch(&collector).Decide();
  check.reports = std::move(collector.reports);
  return check;
}

// Tries the loaded rules on the model and adds what the trial found.
void TryOnModel(const std::string& model, FileCheck& check) {
  // The positions are taken from the reports gathered during loading, so those must already be in
  // check.reports. They are read before this method appends findings of its own.
  RuleTrial trial(check.rules, RulePositions::Of(check.path, check.reports));
  try {
    // The reader hands over one item at a time and the trial gathers results across them. Its
    // findings are meaningful only after the whole model has gone through.
    PlantModelReader::Read(model, [&trial](const PlantItem& item) { trial.Decide(item); });
  } catch (const PlantModelReader::Error& error) {
    check.reports.push_back(ModelFindings::Unreadable(model, error.what()));
    // Leaves without asking for the trial's findings: after a partly read model, a rule could look
    // as if it acts on nothing merely because its items were not reached.
    return;
  }
  for (KOLVAdvMergeFinding& finding : ModelFindings::Of(trial)) {
    check.reports.push_back(std::move(finding));
  }
}

// Loads the file the way a host does, through the same load, with an observer passed, and
// tries it on the model when there is one. A refusal that the reader did not explain itself
// still becomes a finding, so that no failure goes unnamed.
std::unique_ptr<FileCheck> CheckFile(const std::string& path,
                                     const std::optional<std::string>& model) {
  // The check lives on the heap so that its address stays the same while main adds further files
  // to its vector and keeps plain pointers to the earlier ones.
  auto check = std::make_unique<FileCheck>();
  check->path = path;
  Collector collector;
  check->load = ReportedLoad(check->rules, path, collector, check->readable);
  // Has to come before TryOnModel, which looks up rule positions in these reports, and before the
  // sort, which works on the loader's and the trial's findings together.
  check->reports = std::move(collector.reports);
  // A negative result means that the load failed, so there are no rules to try and the model is
  // not even opened.
  if (model && check->load.result >= 0) {
    TryOnModel(*model, *check);
  }
  // In the order of the file, as a rule author reads it; the reader decides in another order.
  std::stable_sort(check->reports.begin(), check->reports.end(),
                   [](const KOLVAdvMergeFinding& a, const KOLVAdvMergeFinding& b) {
                     // Findings without a line carry 0 and so come first. For example, positions
                     // 7:3, 0:0 and 7:1 become 0:0, 7:1, 7:3; the stable sort keeps reports at
                     // equal positions in the order they were made.
                     return a.line != b.line ? a.line < b.line : a.column < b.column;
                   });
  // Runs after the sort, so this finding stays last although it has no line. One error already
  // present is enough to explain the refusal and suppresses it.
  if (check->load.result < 0 && !AnyError(check->reports)) {
    check->reports.push_back(
        FileFinding(path, KOLVFindingKind::kLoadFailed, "the reader refused the file"));
  }
  return check;
}

// An empty switchCheck means that rules files were named on the command line. The switch was then
// not asked, so merging does not count as off.
bool MergingOff(const std::optional<SwitchCheck>& switchCheck) {
  return switchCheck && switchCheck->answer.reason != KOLVMergeSwitch::Reason::kOn;
}

// Picks the status by rank: a failure first, then merging off, and only then the --strict result.
// With one file that has a warning and another that failed, the answer is 2, with or without
// --strict.
ExitStatus StatusOf(const Options& options, const std::optional<SwitchCheck>& switchCheck,
                    const std::vector<const FileCheck*>& files) {
  bool found = switchCheck && AnyFinding(switchCheck->reports);
  for (const FileCheck* file : files) {
    if (!file->readable || file->load.result < 0 || AnyError(file->reports)) {
      return kFailed;
    }
    // The loop goes on after something was found, because a later file may still have failed and
    // that outranks a warning.
    found = found || AnyFinding(file->reports);
  }
  if (MergingOff(switchCheck)) {
    return kNoRules;
  }
  return options.strict && found ? kFound : kLoaded;
}

// Why no home was found, as the switch says.
std::string NoHomeText(const SwitchCheck& check) {
  // Handles the enumerators one by one without a default, which lets a compiler warn when a new
  // HomeMiss is added. kNoEntry and kNone share the text after the switch.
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
  // Any reason other than kNoHome gives "found", so a home can be reported as found while merging
  // is off.
  return check.answer.reason == KOLVMergeSwitch::Reason::kNoHome ? NoHomeText(check) : "found";
}

const char* SeverityName(Severity severity) {
  switch (severity) {
    case Severity::kNote:
      return "note";
    case Severity::kWarning:
      return "warning";
    case Severity::kError:
      return "error";
  }
  // Reached only for a value outside the enumerators; it gives callers a valid empty text instead
  // of running off the end of the function.
  return "";
}

// --- text ---

// "FILE:LINE:COLUMN: warning: message [code]", the location as far as it is known.
std::string FindingLine(const KOLVAdvMergeFinding& finding) {
  // A finding about the environment is located by its variable, which takes precedence over a file
  // name.
  std::string line = finding.variable.empty() ? finding.file : finding.variable;
  if (finding.line != 0) {
    line += ":" + std::to_string(finding.line);
    if (finding.column != 0) {
      line += ":" + std::to_string(finding.column);
    }
  }
  line += std::string(": ") + SeverityName(finding.severity) + ": " + finding.message;
  if (!finding.code.empty()) {
    line += " [" + finding.code + "]";
  }
  return line;
}

// The findings, or with notes every report.
void PrintReports(const Findings& reports, bool withNotes) {
  for (const KOLVAdvMergeFinding& report : reports) {
    if (withNotes || !IsNote(report)) {
      std::cout << FindingLine(report) << "\n";
    }
  }
}

void PrintField(const std::string& label, const std::string& value) {
  std::cout << std::left << std::setw(kLabelWidth) << label << value << "\n";
}

void PrintSwitch(const SwitchCheck& check) {
  std::cout << "Environment\n";
  for (std::size_t i = 0; i < check.variables.size(); ++i) {
    const auto& value = check.variables[i];
    // A variable set to an empty text prints as an empty value, not as "(not set)".
    PrintField(std::string("  ") + kHomeVariables[i], value ? *value : "(not set)");
  }
  PrintField("XMpLant home", HomeText(check));
  PrintField("Advanced merging",
             check.answer.reason == KOLVMergeSwitch::Reason::kOn ? "on" : "off");
  std::cout << "\nHow the merge switch decided\n";
  // Notes are included here because they are the steps of the decision; the findings alone would
  // not show how the switch got to its answer.
  PrintReports(check.reports, true);
  std::cout << "\n";
}

void PrintRule(const std::string& key, const KOLVAdvMerge& rule) {
  std::cout << "  " << key << "\n";
  PrintField("    operation", hostrules::OperationName(rule.GetOperation()));
  PrintField("    selectors",
             hostrules::JoinSelectors(hostrules::SelectorTexts(rule.GetSelectors())));
  for (const auto* group : rule.GetExclusion()) {
    // A group pointer can be null and is dereferenced below, so it is tested first. RuleJson makes
    // the same test, which keeps both outputs listing the same groups.
    if (group != nullptr) {
      PrintField("    exclusion", hostrules::JoinSelectors(hostrules::SelectorTexts(*group)));
    }
  }
}

void PrintRules(const RuleSet& rules) {
  for (MapKind kind : hostrules::kMapKinds) {
    std::cout << "\n" << hostrules::MapName(kind) << " rules (" << rules.Count(kind) << ")\n";
    for (const auto& [key, rule] : rules.Sorted(kind)) {
      PrintRule(key, *rule);
    }
  }
}

void PrintTotals(const FileCheck& check) {
  const LoadOutcome& load = check.load;
  std::cout << "\n";
  PrintField("Load returned", std::to_string(load.result));
  for (MapKind kind : hostrules::kMapKinds) {
    PrintField(std::string("Filed in ") + hostrules::MapName(kind),
               std::to_string(check.rules.Count(kind)));
  }
  PrintField("Warnings", load.warnings.empty() ? "none" : std::to_string(load.warnings.size()));
  for (const std::string& warning : load.warnings) {
    std::cout << "  " << warning << "\n";
  }
}

// The findings are printed before any early return, so they appear also for a file that could not
// be opened or loaded. The rules and totals follow only when the load succeeded.
void PrintFile(const FileCheck& check) {
  PrintField("Rules file", check.path);
  PrintReports(check.reports, false);
  if (!check.readable) {
    return;
  }
  // Printed before the result is tested, because the parser's own words matter most when the load
  // failed.
  if (!check.load.parserReport.empty()) {
    std::cout << "\nParser report\n" << check.load.parserReport;
  }
  if (check.load.result < 0) {
    std::cout << "\nLoad failed (" << check.load.result << "): no rules were filed.\n";
    return;
  }
  PrintRules(check.rules);
  PrintTotals(check);
}

void PrintText(const Options& options, const std::optional<SwitchCheck>& switchCheck,
               const std::vector<const FileCheck*>& files) {
  // Quiet output has no headings or blank lines, just one finding per line: those of the switch
  // first, then those of each file in command line order.
  if (options.quiet) {
    if (switchCheck) {
      PrintReports(switchCheck->reports, false);
    }
    for (const FileCheck* file : files) {
      PrintReports(file->reports, false);
    }
    return;
  }
  if (switchCheck) {
    PrintSwitch(*switchCheck);
  }
  // When merging is off, main has put no path in the list, so files is empty and the loop below
  // prints nothing.
  if (MergingOff(switchCheck)) {
    std::cout << "No rules file is in effect.\n";
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Puts the blank line between files rather than after each, so the output neither starts nor
    // ends with an extra one.
    std::cout << (i > 0 ? "\n" : "");
    PrintFile(*files[i]);
  }
}

// --- JSON ---

Json Number(unsigned long value) {
  return value != 0 ? Json(value) : Json();
}

Json FindingJson(const KOLVAdvMergeFinding& finding) {
  // A braced list whose elements are all pairs starting with a string becomes a JSON object; any
  // other shape would turn it into an array. File and code are always present, as null when empty.
  Json object = {{"file", finding.file.empty() ? Json() : Json(finding.file)},
                 {"line", Number(finding.line)},
                 {"column", Number(finding.column)},
                 {"severity", SeverityName(finding.severity)},
                 {"code", finding.code.empty() ? Json() : Json(finding.code)},
                 {"message", finding.message}};
  // Unlike file and code, this field is left out altogether when the finding concerns no
  // environment variable.
  if (!finding.variable.empty()) {
    object["variable"] = finding.variable;
  }
  return object;
}

// The reports as objects: the findings only, or every report.
Json ReportsJson(const Findings& reports, bool withNotes) {
  // Starts as an explicit array, so that a list with no entries is written as [] and not as null.
  // The other lists built here do the same.
  Json list = Json::array();
  for (const KOLVAdvMergeFinding& report : reports) {
    if (withNotes || !IsNote(report)) {
      list.push_back(FindingJson(report));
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
    // Null marks a variable that is not set; one set to an empty text appears as "".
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

// Adds its fields to the caller's document. They are written for every file that could be opened,
// also when the load failed; "load" then holds the negative result.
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
}

// One document: the switch (when it was asked), the file (when there is one), the findings
// of both, and the exit status that this document alone would give.
Json DocumentJson(const Options& options, const std::optional<SwitchCheck>& switchCheck,
                  const FileCheck* file) {
  Json document = {{"version", KOLV_PROJECT_VERSION}};
  Json findings = Json::array();
  if (switchCheck) {
    document["switch"] = SwitchJson(*switchCheck);
    // Notes are left out here because the "steps" of the switch object already carry them.
    findings = ReportsJson(switchCheck->reports, false);
  }
  document["rulesFile"] = file != nullptr ? Json(file->path) : Json();
  if (file != nullptr) {
    // Appends one by one to keep a single flat list, with the findings of the switch ahead of
    // those of the file.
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
  // Computed from this file alone. In an array for two files, one document may say 0 and the other
  // 2, while the program itself exits with 2.
  document["exitStatus"] = StatusOf(
      options, switchCheck,
      file != nullptr ? std::vector<const FileCheck*>{file} : std::vector<const FileCheck*>{});
  return document;
}

// --- an XmPlant.ini alone ---

// Scans the file as the merge switch scans a home's XmPlant.ini, and shows what it found.
ExitStatus CheckIni(const Options& options, const std::string& path) {
  Collector collector;
  KOLVMergeSwitch::IniScan scan;
  const KOLVIniFile ini(path);
  // Only a file that cannot be opened is settled here; trouble met later, while scanning, comes
  // back in scan.unreadable.
  const bool opened = ini.GetStatus() != KOLVIniFile::Status::kCannotOpen;
  if (opened) {
    scan = KOLVMergeSwitch(&collector).ScanIniFile(ini, path);
  } else {
    collector.reports.push_back(
        FileFinding(path, KOLVFindingKind::kNotReadable, "cannot be opened"));
  }
  const Findings& reports = collector.reports;
  // The order of the tests ranks the results. An unread file also has no value, so failure must be
  // tested before kNoRules, and --strict counts only once a rules file is named.
  const ExitStatus status = !opened || scan.unreadable              ? kFailed
                            : !scan.value                           ? kNoRules
                            : options.strict && AnyFinding(reports) ? kFound
                                                                    : kLoaded;
  if (options.json) {
    const Json document = {{"version", KOLV_PROJECT_VERSION},
                           {"ini", path},
                           {"rulesFileName", scan.value ? Json(*scan.value) : Json()},
                           {"line", Number(scan.line)},
                           {"steps", ReportsJson(reports, true)},
                           {"findings", ReportsJson(reports, false)},
                           {"exitStatus", status}};
    // Paths, variables and messages may hold bytes that are not valid UTF-8. The replace handler
    // writes a replacement character for them, where the default one would throw.
    std::cout << document.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
    return status;
  }
  // Without --quiet the notes are shown too, as they explain the lines that matter; with it, only
  // the findings remain.
  PrintReports(reports, !options.quiet);
  if (!options.quiet) {
    PrintField("Rules file named", scan.value ? *scan.value : "none: advanced merging is off");
  }
  return status;
}

// --- command line ---

int BadUsage(const std::string& problem) {
  std::cerr << "xmplant-rules: " << problem << " (try --help)\n";
  return kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // Help and version are answered as soon as they are met, so arguments after them are not
    // checked, while a bad one before them has already ended the program.
    if (argument == "--help" || argument == "-h") {
      std::cout << kUsage;
      return kLoaded;
    }
    if (argument == "--version") {
      std::cout << "xmplant-rules " << KOLV_PROJECT_VERSION << "\n";
      return kLoaded;
    }
    if (argument == "--json") {
      options.json = true;
    } else if (argument == "--strict") {
      options.strict = true;
    } else if (argument == "--quiet") {
      options.quiet = true;
    } else if (argument == "--ini" && i + 1 < argc) {
      options.ini = argv[++i];
    } else if (argument == "--model" && i + 1 < argc) {
      options.model = argv[++i];
    } else if (argument.size() > 1 && argument[0] == '-') {
      return BadUsage("unknown option " + argument);
    } else {
      options.rulesFiles.push_back(argument);
    }
  }

  if (options.ini) {
    if (!options.rulesFiles.empty()) {
      return BadUsage("--ini takes no rules files");
    }
    return CheckIni(options, *options.ini);
  }

  std::optional<SwitchCheck> switchCheck;
  std::vector<std::string> paths = options.rulesFiles;
  // Only without named files is the switch asked, and its one path is added only when merging is
  // on. The list can therefore still be empty afterwards.
  if (paths.empty()) {
    switchCheck = CheckSwitch();
    if (!MergingOff(switchCheck)) {
      paths.push_back(switchCheck->answer.rulesFilePath);
    }
  }
  std::vector<std::unique_ptr<FileCheck>> files;
  std::vector<const FileCheck*> checked;
  for (const std::string& path : paths) {
    files.push_back(CheckFile(path, options.model));
    // Points into the object owned by files, so files must live as long as checked is used.
    checked.push_back(files.back().get());
  }

  if (options.json) {
    Json output;
    // Covers no file as well as one, so the switch's decision is still reported when merging is
    // off. An array appears only for several files, all named on the command line.
    if (checked.size() <= 1) {
      output = DocumentJson(options, switchCheck, checked.empty() ? nullptr : checked[0]);
    } else {
      output = Json::array();
      for (const FileCheck* file : checked) {
        output.push_back(DocumentJson(options, switchCheck, file));
      }
    }
    std::cout << output.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
  } else {
    PrintText(options, switchCheck, checked);
  }
  // Output is buffered, so a write error such as a full disk may show only at the flush. Testing
  // the stream afterwards prevents a cut-off report from ending with status 0.
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "xmplant-rules: cannot write standard output\n";
    return kFailed;
  }
  return StatusOf(options, switchCheck, checked);
}
