#include "RulesCheck.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

#include "CheckerConfig.h"
#include "FindingList.h"
#include "FixedFile.h"
#include "KOLVLocalFile.h"
#include "KOLVShownPath.h"
#include "ModelFindings.h"
#include "ModelProgress.h"
#include "PlantModelReader.h"
#include "ReportCollector.h"
#include "ReportedLoad.h"
#include "ShownPaths.h"
#include "StandardInputText.h"
#include "Suppressions.h"

namespace {

using Findings = FindingList::Findings;

const char kStandardInput[] = "-";

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// The name of the root element of the file at `path`, as its first 64 KiB show it: the name
// after the first "<" that opens no declaration, instruction or comment. Empty when there is
// none there, or the file cannot be read. Opened once, without waiting: a pipe or a device
// shows no root, and a file of any size only its head.
std::string RootElementOf(const std::string& path) {
  KOLVLocalFile file(path.c_str(), std::numeric_limits<std::uint64_t>::max());
  std::string start(64 * 1024, '\0');
  const long long read =
      file.GetStatus() == KOLVLocalFile::Status::kOpen ? file.Read(&start[0], start.size()) : 0;
  start.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
  for (std::size_t at = start.find('<'); at != std::string::npos; at = start.find('<', at)) {
    const std::string_view rest = std::string_view(start).substr(at + 1);
    const char* end = rest.rfind("?", 0) == 0     ? "?>"
                      : rest.rfind("!--", 0) == 0 ? "-->"
                      : rest.rfind("!", 0) == 0   ? ">"
                                                  : nullptr;
    if (end == nullptr) {
      return std::string(rest.substr(0, rest.find_first_of(" \t\r\n/>")));
    }
    // A document type's internal subset ends in "]>", past the ">" of its declarations.
    const std::size_t subset = rest.find('[');
    const bool internalSubset =
        *end == '>' && subset != std::string_view::npos && subset < rest.find('>');
    at = start.find(internalSubset ? "]>" : end, at + 1);
  }
  return {};
}

SwitchCheck CheckSwitch(const FindingFilter& filter) {
  SwitchCheck check;
  for (const char* name : SwitchCheck::kHomeVariables) {
    check.variables.push_back(Variable(name));
  }
  ReportCollector collector;
  check.answer = KOLVMergeSwitch(&collector).Decide();
  check.findings = std::move(collector.reports);
  FindingList::Filter(check.findings, filter);
  return check;
}

// Tries the loaded rules on each model, on the workers, and adds what the trial of the plant
// found; each model that cannot be read, or is no plant model, is named with its reason.
void TryOnModels(const CheckerOptions& options, const std::vector<std::string>& models,
                 FileCheck& check) {
  const RulePositions positions = RulePositions::Of(check.path, check.findings);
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
          PlantModelReader::Uncopied uncopied;
          PlantModelReader::Read(
              models[i], [&trial](const PlantItem& item) { trial.Decide(item); }, &copied,
              &uncopied);
          trial.CountUncopied(uncopied);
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
      check.findings.push_back(std::move(*refusals[i]));
    }
  }
  if (check.plant.trial->Counted().models == 0) {
    check.plant.trial.reset();  // no model to judge the rules on
    return;
  }
  for (KOLVAdvMergeFinding& finding : ModelFindings::Of(*check.plant.trial, check.source.Bytes())) {
    check.findings.push_back(std::move(finding));
  }
}

// Loads the file the way a host does, through the same load, with a reporter passed (from
// `path`, or for standard input from its bytes), and tries it on the `models` when there are
// any. A refusal that the reader did not explain itself still becomes a finding, so that no
// failure goes unnamed. A folder is named as one, not opened.
void Load(FileCheck& check, const CheckerOptions& options, const std::vector<std::string>& models) {
  const bool standardInput = check.path == kStandardInput;
  std::error_code error;
  if (!standardInput && std::filesystem::is_directory(std::filesystem::u8path(check.path), error)) {
    check.findings.push_back(FindingList::AboutFile(
        check.path, KOLVFindingKind::kNotReadable,
        "a folder, not a rules file (--recursive: the .xml files below it)"));
    return;
  }
  std::string bytes;
  if (standardInput && !StandardInputText::Read(bytes)) {
    check.findings.push_back(
        FindingList::AboutFile(check.path, KOLVFindingKind::kNotReadable, "cannot be read"));
    return;
  }
  ReportCollector collector;
  check.load = standardInput ? ReportedLoadOfBytes(check.rules, bytes, kStandardInput, collector,
                                                   check.readable)
                             : ReportedLoad(check.rules, check.path, collector, check.readable);
  check.findings = std::move(collector.reports);
  // The reader names the file by the host string's text, which stands U+FFFD for bytes of a
  // name that are not UTF-8: its findings are filed under the path as it was given, with the
  // checker's own.
  for (KOLVAdvMergeFinding& finding : check.findings) {
    finding.file = check.path;
  }
  // The lines under the findings and the suppression comments: the lines the load read, so
  // that the file is read once, and a pipe or a device is never opened again.
  check.source = standardInput ? SourceText::Of(std::move(bytes))
                               : SourceText::Of(std::move(collector.rulesFile));
  if (!models.empty() && check.load.result >= 0) {
    TryOnModels(options, models, check);
  }
  FixedFile::Locate(check.source.Bytes(), check.findings);
  // In the order of the file, as a rule author reads it; the reader decides in another order.
  ReportCollector::SortByPlace(check.findings);
  if (check.load.result < 0 && !FindingList::AnyError(check.findings)) {
    check.findings.push_back(FindingList::AboutFile(check.path, KOLVFindingKind::kLoadFailed,
                                                    "the reader refused the file"));
  }
}

// Checks one rules file and keeps the findings that the options, the folder's config file and
// the file's own comments let through; the config's models come before those of the command
// line. A config file that cannot be read is bad usage. What the config and the comments
// name that is no code is shown with the findings: the config's first, as it is read first.
std::unique_ptr<FileCheck> CheckFile(const CheckerOptions& options, const std::string& path,
                                     std::string& problem) {
  auto check = std::make_unique<FileCheck>();
  check->path = path;
  FindingFilter filter = options.filter;
  Findings configFindings;
  std::vector<std::string> models;
  if (path != kStandardInput) {
    const CheckerConfig config = CheckerConfig::ForRulesFile(path);
    problem = config.Problem();
    config.ApplyTo(filter, options.severityChosen);
    configFindings = config.Findings();
    models = config.Models();
  }
  models.insert(models.end(), options.models.Paths().begin(), options.models.Paths().end());
  Load(*check, options, models);
  // Decided before the filter: a hidden error (a model that cannot be read) still fails.
  check->failed =
      !check->readable || check->load.result < 0 || FindingList::AnyError(check->findings);
  Suppressions suppressions = Suppressions::Of(check->source);
  for (KOLVAdvMergeFinding finding : suppressions.Findings()) {
    finding.file = path;
    check->findings.push_back(std::move(finding));
  }
  ReportCollector::SortByPlace(check->findings);
  check->findings.insert(check->findings.begin(), configFindings.begin(), configFindings.end());
  filter.SetSuppressions(std::move(suppressions));
  FindingList::Filter(check->findings, filter);
  return check;
}

}  // namespace

std::string SwitchCheck::HomeText() const {
  if (answer.reason != KOLVMergeSwitch::Reason::kNoHome) {
    return "found";
  }
  switch (answer.homeMiss) {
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

RulesCheck RulesCheck::Of(const CheckerOptions& options, std::string& problem) {
  RulesCheck run;
  run.strict_ = options.strict;
  std::vector<std::string> paths = options.rulesFiles;
  if (paths.empty()) {
    run.switch_ = CheckSwitch(options.filter);
    if (run.switch_->MergingOn()) {
      paths.push_back(run.switch_->answer.rulesFilePath);
    }
  }
  for (const std::string& path : paths) {
    if (options.rulesFilesOnly && path != kStandardInput && RootElementOf(path) == "PlantModel") {
      continue;
    }
    run.files_.push_back(CheckFile(options, path, problem));
    if (!problem.empty()) {
      return run;
    }
  }
  if (run.switch_) {
    run.ShowSwitchPaths();
  }
  return run;
}

// The paths that the merge switch composed, shown with single separators in every output: in
// its own findings (the home's files, the rules file it names) and in those of the rules file
// that was read by the path as the switch gave it.
void RulesCheck::ShowSwitchPaths() {
  std::vector<std::string> paths{switch_->answer.rulesFilePath};
  for (const KOLVAdvMergeFinding& finding : switch_->findings) {
    paths.push_back(finding.file);
  }
  ShowPathsClean(switch_->findings, paths);
  for (const std::unique_ptr<FileCheck>& file : files_) {
    ShowPathsClean(file->findings, {file->path});
    file->path = KOLVShownPath(file->path);
  }
}

ExitStatus RulesCheck::Status() const {
  std::vector<const FileCheck*> files;
  for (const std::unique_ptr<FileCheck>& file : files_) {
    files.push_back(file.get());
  }
  return StatusOf(files);
}

ExitStatus RulesCheck::StatusOf(const FileCheck& file) const {
  return StatusOf(std::vector<const FileCheck*>{&file});
}

ExitStatus RulesCheck::StatusOf(const std::vector<const FileCheck*>& files) const {
  bool found = switch_ && FindingList::AnyFinding(switch_->findings);
  for (const FileCheck* file : files) {
    if (file->failed) {
      return kFailed;
    }
    found = found || FindingList::AnyFinding(file->findings);
  }
  if (MergingOff()) {
    return kNoRules;
  }
  return strict_ && found ? kFound : kLoaded;
}
