// xmplant-rules: shows which advanced merge rules an XMpLant home or a rules file yields, so
// that a rule author can check a file before deploying it. Built only on the library's public
// interface and the host stand-in; see kUsage for the commands and exit codes.
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "HostRules.h"
#include "KOLVAdvMergeInitialize.h"

namespace {

using hostrules::LoadOutcome;
using hostrules::MapKind;
using hostrules::RuleSet;
using Json = nlohmann::ordered_json;  // keeps the fields in the order they are written

const char kUsage[] =
    R"(usage: xmplant-rules [--json] [RULES_FILE]
       xmplant-rules --help | --version

Loads an advanced merge rules file and shows every rule filed, by map (S3DType,
ComponentClass) in key order: the key, the operation, the selectors (name=value)
and the exclusion groups; then what Load returned, how many rules each map holds,
and every warning fired while loading.

With RULES_FILE, loads that file. Without it, asks the merge switch for the rules
file in effect, exactly as a host does: the XMpLant home comes from
XMpLantHomeOVERRIDE, or else from QABInstallPath; the file is named by Merge= in
the [filter] section of Ini/XmPlant.ini, or else is Filter/Advanced_Merge.xml.

Options:
  --json      print the same as one JSON document
  --help      print this text and exit
  --version   print the version and exit

Exit status:
  0  the rules file was loaded
  1  advanced merging is off, or no XMpLant home was found
  2  the rules file could not be loaded, or bad usage
)";

enum ExitStatus { kLoaded = 0, kNoRules = 1, kFailed = 2 };

constexpr int kLabelWidth = 25;  // the column where the values of the text output start

const char* const kHomeVariables[] = {"XMpLantHomeOVERRIDE", "QABInstallPath"};

struct Options {
  bool json = false;
  std::optional<std::string> rulesFile;  // unset: ask the merge switch
};

// Everything the inspection found, printed afterwards as text or JSON.
struct Inspection {
  bool fromSwitch = false;                            // no RULES_FILE was given
  std::vector<std::optional<std::string>> variables;  // values of kHomeVariables
  int switchResult = 0;                               // KOLVAdvMergeInitialize's result
  std::string rulesFile;                              // empty when no file is in effect
  bool readable = false;                              // the rules file could be opened
  LoadOutcome load;
  RuleSet rules;
};

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

bool AnyVariableSet(const Inspection& inspection) {
  for (const auto& value : inspection.variables) {
    if (value) {
      return true;
    }
  }
  return false;
}

bool MergingOff(const Inspection& inspection) {
  return inspection.fromSwitch && inspection.switchResult != 1;
}

ExitStatus StatusOf(const Inspection& inspection) {
  if (MergingOff(inspection)) {
    return kNoRules;
  }
  return inspection.readable && inspection.load.result >= 0 ? kLoaded : kFailed;
}

// The merge switch cannot say why it answered 0; only the case without any variable is
// certain to have found no home.
std::string HomeText(const Inspection& inspection) {
  if (inspection.switchResult == 1) {
    return "found";
  }
  if (!AnyVariableSet(inspection)) {
    return "no XMpLant home found (neither variable is set)";
  }
  return "not known: the merge switch answered 0 (no home, or merging off in it)";
}

void Inspect(const Options& options, Inspection& inspection) {
  inspection.fromSwitch = !options.rulesFile;
  for (const char* name : kHomeVariables) {
    inspection.variables.push_back(Variable(name));
  }
  if (options.rulesFile) {
    inspection.rulesFile = *options.rulesFile;
  } else {
    inspection.switchResult = KOLVAdvMergeInitialize(inspection.rulesFile);
    if (MergingOff(inspection)) {
      return;
    }
  }
  inspection.readable = std::ifstream(inspection.rulesFile).is_open();
  if (inspection.readable) {
    inspection.load = inspection.rules.Load(inspection.rulesFile);
  }
}

// --- text ---

void PrintField(const std::string& label, const std::string& value) {
  std::cout << std::left << std::setw(kLabelWidth) << label << value << "\n";
}

void PrintSwitch(const Inspection& inspection) {
  std::cout << "Environment\n";
  for (std::size_t i = 0; i < inspection.variables.size(); ++i) {
    const auto& value = inspection.variables[i];
    PrintField(std::string("  ") + kHomeVariables[i], value ? *value : "(not set)");
  }
  PrintField("XMpLant home", HomeText(inspection));
  PrintField("Advanced merging", inspection.switchResult == 1 ? "on" : "off");
}

void PrintRule(const std::string& key, const KOLVAdvMerge& rule) {
  std::cout << "  " << key << "\n";
  PrintField("    operation", hostrules::OperationName(rule.GetOperation()));
  PrintField("    selectors",
             hostrules::JoinSelectors(hostrules::SelectorTexts(rule.GetSelectors())));
  for (const auto* group : rule.GetExclusion()) {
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

void PrintTotals(const Inspection& inspection) {
  const LoadOutcome& load = inspection.load;
  std::cout << "\n";
  PrintField("Load returned", std::to_string(load.result));
  for (MapKind kind : hostrules::kMapKinds) {
    PrintField(std::string("Filed in ") + hostrules::MapName(kind),
               std::to_string(inspection.rules.Count(kind)));
  }
  PrintField("Warnings", load.warnings.empty() ? "none" : std::to_string(load.warnings.size()));
  for (const std::string& warning : load.warnings) {
    std::cout << "  " << warning << "\n";
  }
}

void PrintText(const Inspection& inspection) {
  if (inspection.fromSwitch) {
    PrintSwitch(inspection);
  }
  if (MergingOff(inspection)) {
    std::cout << "No rules file is in effect.\n";
    return;
  }
  PrintField("Rules file", inspection.rulesFile);
  if (!inspection.readable) {
    std::cerr << "xmplant-rules: cannot open " << inspection.rulesFile << "\n";
    return;
  }
  if (!inspection.load.parserReport.empty()) {
    std::cout << "\nParser report\n" << inspection.load.parserReport;
  }
  if (inspection.load.result < 0) {
    std::cout << "\nLoad failed (" << inspection.load.result << "): no rules were filed.\n";
    return;
  }
  PrintRules(inspection.rules);
  PrintTotals(inspection);
}

// --- JSON ---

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

// True or false when that is certain, null when the merge switch cannot tell (see HomeText).
Json HomeFoundJson(const Inspection& inspection) {
  if (inspection.switchResult == 1) {
    return true;
  }
  return AnyVariableSet(inspection) ? Json() : Json(false);
}

Json SwitchJson(const Inspection& inspection) {
  Json environment = Json::object();
  for (std::size_t i = 0; i < inspection.variables.size(); ++i) {
    const auto& value = inspection.variables[i];
    environment[kHomeVariables[i]] = value ? Json(*value) : Json();
  }
  return {{"environment", environment},
          {"result", inspection.switchResult},
          {"homeFound", HomeFoundJson(inspection)},
          {"home", HomeText(inspection)},
          {"merging", inspection.switchResult == 1}};
}

Json LoadJson(const Inspection& inspection) {
  const LoadOutcome& load = inspection.load;
  Json rules = Json::object();
  for (MapKind kind : hostrules::kMapKinds) {
    Json list = Json::array();
    for (const auto& [key, rule] : inspection.rules.Sorted(kind)) {
      list.push_back(RuleJson(key, *rule));
    }
    rules[hostrules::MapName(kind)] = list;
  }
  return {{"load", load.result},
          {"parserReport", load.parserReport},
          {"warnings", load.warnings},
          {"rules", rules}};
}

Json InspectionJson(const Inspection& inspection) {
  Json document = {{"version", KOLV_PROJECT_VERSION}};
  if (inspection.fromSwitch) {
    document["switch"] = SwitchJson(inspection);
  }
  document["rulesFile"] = MergingOff(inspection) ? Json() : Json(inspection.rulesFile);
  if (inspection.readable) {
    document.update(LoadJson(inspection));
  } else if (!MergingOff(inspection)) {
    document["error"] = "cannot open " + inspection.rulesFile;
  }
  document["exitStatus"] = StatusOf(inspection);
  return document;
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
    } else if (argument.size() > 1 && argument[0] == '-') {
      return BadUsage("unknown option " + argument);
    } else if (options.rulesFile) {
      return BadUsage("more than one rules file given");
    } else {
      options.rulesFile = argument;
    }
  }

  Inspection inspection;
  Inspect(options, inspection);
  if (options.json) {
    std::cout << InspectionJson(inspection).dump(2) << "\n";
  } else {
    PrintText(inspection);
  }
  return StatusOf(inspection);
}
