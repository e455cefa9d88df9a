// A run of the checker over rules files: what the merge switch decided when no file was named,
// and for each file what the library's load gave, its findings (the reader's, the trial's on
// the models, the checker's own) as the options and the file's config and comments let them
// through, and the exit status that follows. The run owns its records; the formatters borrow
// them. Single-threaded, apart from the model workers it waits for.
#ifndef KOLV_TOOLS_RULES_CHECK_H
#define KOLV_TOOLS_RULES_CHECK_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CheckerOptions.h"
#include "HostRules.h"
#include "KOLVAdvMergeFinding.h"
#include "KOLVMergeSwitch.h"
#include "RuleTrial.h"
#include "SourceText.h"

// What the merge switch decided in this environment, and how.
struct SwitchCheck {
  static constexpr const char* kHomeVariables[] = {"XMpLantHomeOVERRIDE", "QABInstallPath"};

  std::vector<std::optional<std::string>> variables;  // values of kHomeVariables
  KOLVMergeSwitch::Answer answer;
  std::vector<KOLVAdvMergeFinding> findings;  // every step and finding, in order

  bool MergingOn() const { return answer.reason == KOLVMergeSwitch::Reason::kOn; }
  // "found", or why no home was found, as the switch says.
  std::string HomeText() const;
};

// What the rules did to a plant: the trial of every model that could be read, added up in
// the order of the models, and which of them could.
struct PlantCheck {
  std::vector<std::string> models;  // as given, folders expanded
  std::vector<bool> read;           // per model: it was read as a plant model
  std::optional<RuleTrial> trial;   // over the models read; none when no model was read
};

// What one rules file gave.
struct FileCheck {
  std::string path;       // as shown ("-": standard input)
  bool readable = false;  // the file could be opened
  bool failed = false;    // it could not be loaded, or an error was found, shown or not
  hostrules::LoadOutcome load;
  hostrules::RuleSet rules;
  SourceText source;                          // its lines, shown under the findings
  std::vector<KOLVAdvMergeFinding> findings;  // those shown, in the order of the file
  PlantCheck plant;  // what its rules did to the models, when there are any
};

class RulesCheck {
 public:
  // Checks the rules files of `options`, or without any the one the merge switch puts in
  // effect. A folder's config file that cannot be read stops the run: `problem` says why and
  // the files after it are not checked.
  static RulesCheck Of(const CheckerOptions& options, std::string& problem);

  // The switch's decision, when no rules file was named.
  const SwitchCheck* Switch() const { return switch_ ? &*switch_ : nullptr; }
  const std::vector<std::unique_ptr<FileCheck>>& Files() const { return files_; }
  // The switch was asked and put no rules file in effect.
  bool MergingOff() const { return switch_ && !switch_->MergingOn(); }

  // The exit status of the whole run.
  ExitStatus Status() const;
  // The exit status that the switch and `file` alone would give.
  ExitStatus StatusOf(const FileCheck& file) const;

 private:
  ExitStatus StatusOf(const std::vector<const FileCheck*>& files) const;
  void ShowSwitchPaths();

  bool strict_ = false;
  std::optional<SwitchCheck> switch_;
  std::vector<std::unique_ptr<FileCheck>> files_;
};

#endif
