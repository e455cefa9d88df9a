// The checker's settings for the rules files of one folder, from the file .xmplant-rules in
// that folder. One setting a line, "#" starts a comment line, a UTF-8 byte order mark before
// the first is skipped:
//   exclude = duplicate-key, key-blanks
//   severity = error
//   model = ../models/plant.xml
// Nothing at that name (or a directory, a named pipe, a device there) gives no settings; a
// file that is there but cannot be read (a link to nothing, no right, larger than 64 KiB) or
// is no text (a NUL byte) is a problem, never taken for no settings. An excluded code that is
// no code of a finding is a finding about the config file. Each model line adds a model, its
// path taken from the config's folder, as --model does; a folder is read when the config is
// read from its file, so that its text alone touches no file. The command line adds to the
// excluded codes and the models and overrides the severity. A plain value.
#ifndef KOLV_TOOLS_CHECKER_CONFIG_H
#define KOLV_TOOLS_CHECKER_CONFIG_H

#include <optional>
#include <string>
#include <vector>

#include "FindingFilter.h"
#include "KOLVAdvMergeFinding.h"
#include "ModelPaths.h"

class CheckerConfig {
 public:
  static constexpr const char* kFileName = ".xmplant-rules";

  // The settings for the rules file at `rulesFile`, read from its folder.
  static CheckerConfig ForRulesFile(const std::string& rulesFile);
  // The settings of `text`, the content of the config file at `path`; its model lines are
  // kept as the paths they name, read by ReadModels.
  static CheckerConfig FromText(const std::string& path, const std::string& text);

  // Reads the models that the model lines name (a folder as the models below it); a line
  // whose folder holds none, or that cannot be read, is the problem at that line.
  void ReadModels();

  // Adds the settings to `filter`; the severity only when the command line chose none.
  void ApplyTo(FindingFilter& filter, bool severityChosen) const;

  // What is wrong with the config file ("FILE: ..." or "FILE:LINE: ..."), or empty.
  const std::string& Problem() const { return problem_; }
  // The unknown codes that it excludes, each at its line and column.
  const std::vector<KOLVAdvMergeFinding>& Findings() const { return findings_; }
  // The models of its model lines, in their order, once ReadModels has read them.
  const std::vector<std::string>& Models() const { return models_.Paths(); }

 private:
  // Takes the setting `key = value` of the line `number` of the config at `path`, whose value
  // begins at byte `valueAt` of `line`; false when it is no setting.
  bool Take(const std::string& path, unsigned long number, const std::string& key,
            const std::string& line, std::size_t valueAt);
  // Adds the codes of the value at byte `valueAt` of `line`, and a finding for each unknown one.
  void AddExcluded(const std::string& path, unsigned long number, const std::string& line,
                   std::size_t valueAt);

  // A model line: the path it names, from the config's folder, and its line's place.
  struct ModelLine {
    std::string path;
    std::string where;  // "FILE:LINE"
  };

  std::string excluded_;  // codes separated by commas
  std::vector<ModelLine> modelLines_;
  ModelPaths models_;
  std::vector<KOLVAdvMergeFinding> findings_;
  std::optional<FindingFilter::Severity> least_;
  std::string problem_;
};

#endif
