// What the command line asks of xmplant-rules: the files to check, how their findings are
// chosen and judged, and the output format by its name in the table of formats. Also the exit
// statuses the checker ends with. A plain value, filled once by the option parser.
#ifndef KOLV_TOOLS_CHECKER_OPTIONS_H
#define KOLV_TOOLS_CHECKER_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

#include "FindingFilter.h"
#include "ModelPaths.h"
#include "ModelWorkers.h"

// The exit statuses, as --help lists them.
enum ExitStatus { kLoaded = 0, kNoRules = 1, kFailed = 2, kFound = 3 };

// When the text output is in colour, with the source line under each finding.
enum class ColourChoice { kAuto, kAlways, kNever };

struct CheckerOptions {
  std::string format = "text";  // a name of the table of formats
  ColourChoice colour = ColourChoice::kAuto;
  bool strict = false;
  bool quiet = false;
  bool rulesFilesOnly = false;          // --rules-files-only: skip the files that are models
  bool recursive = false;               // --recursive: a folder as its .xml files
  bool fix = false;                     // --fix: apply the fixes to the rules files
  bool diff = false;                    // --diff: print the fixes as a unified diff
  FindingFilter filter;                 // from the command line; each folder's config adds to it
  bool severityChosen = false;          // --severity was given
  std::vector<std::string> rulesFiles;  // none: ask the merge switch; folders expanded
  std::optional<std::string> ini;       // --ini: check this XmPlant.ini alone
  ModelPaths models;                    // --model, --models: try the rules on these models
  unsigned jobs = ModelWorkers::DefaultJobs();  // --jobs: the workers that read the models
};

#endif
