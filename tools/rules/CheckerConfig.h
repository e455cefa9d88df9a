// The checker's settings for the rules files of one folder, from the file .xmplant-rules in
// that folder. One setting a line, "#" starts a comment line, a UTF-8 byte order mark before
// the first is skipped:
//   exclude = duplicate-key, key-blanks
//   severity = error
// Nothing at that name (or a directory, a named pipe, a device there) gives no settings; a
// file that is there but cannot be read (a link to nothing, no right, larger than 64 KiB) or
// is no text (a NUL byte) is a problem, never taken for no settings. The command line adds to
// the excluded codes and overrides the severity. A plain value.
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
  // The settings of `text`, the content of the config file at `path`.
  static CheckerConfig FromText(const std::string& path, const std::string& text);

  // Adds the settings to `filter`; the severity only when the command line chose none.
  void ApplyTo(FindingFilter& filter, bool severityChosen) const;

  // What is wrong with the config file ("FILE: ..." or "FILE:LINE: ..."), or empty.
  const std::string& Problem() const { return problem_; }

 private:
  std::string excluded_;  // codes separated by commas
  std::optional<FindingFilter::Severity> least_;
  std::string problem_;
};

#endif
