// The checker's settings for the rules files of one folder, from the file .xmplant-rules in
// that folder (none: no settings). One setting a line, "#" starts a comment line:
//   exclude = duplicate-key, key-blanks
//   severity = error
// The command line adds to the excluded codes and overrides the severity. A plain value.
#ifndef KOLV_TOOLS_CHECKER_CONFIG_H
#define KOLV_TOOLS_CHECKER_CONFIG_H

#include <optional>
#include <string>

#include "FindingFilter.h"

class CheckerConfig {
 public:
  static constexpr const char* kFileName = ".xmplant-rules";

  // The settings for the rules file at `rulesFile`, read from its folder.
  static CheckerConfig ForRulesFile(const std::string& rulesFile);

  // Adds the settings to `filter`; the severity only when the command line chose none.
  void ApplyTo(FindingFilter& filter, bool severityChosen) const;

  // What is wrong with the config file ("FILE:LINE: ..."), or empty.
  const std::string& Problem() const { return problem_; }

 private:
  // Takes the settings of `text`, the content of the config file at `path`.
  void Read(const std::string& path, const std::string& text);

  std::string excluded_;  // codes separated by commas
  std::optional<FindingFilter::Severity> least_;
  std::string problem_;
};

#endif
