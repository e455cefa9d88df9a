// The options of xmplant-demo's command line, declared once with CLI11, which also makes the
// --help text (HelpFormatter). A plain value that Parse fills in; it owns copies of what it
// keeps.
#ifndef KOLV_TOOLS_DEMO_OPTIONS_H
#define KOLV_TOOLS_DEMO_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

#include "ModelPaths.h"

struct DemoOptions {
  enum class Output { kReport, kJson, kCsv };

  Output output = Output::kReport;
  std::optional<std::string> htmlFile;  // --html: the page is also written there
  std::string examplesDir;              // EXAMPLES_DIR, else the home of --home, else the sample
  bool sampleHome = false;              // examplesDir is the sample installed with the program
  ModelPaths models;                 // --model and --models, in their order; else the home's model
  unsigned jobs = 0;                 // --jobs: the workers that read the models (at least one)
  std::optional<std::string> rules;  // --rules: this rules file, not the merge switch's
  std::optional<std::string> home;   // --home: this XMpLant home, not the environment's
  std::vector<std::string> explain;  // --explain: the IDs of the items to explain, in order
  std::optional<std::string> compare;  // --compare: the --json document of an earlier run
  bool failOnChange = false;
  bool stable = false;  // --stable: the report without paths and times

  // The options of `argv`, an option's value given as the next argument or after "=", an
  // option that takes one value given again taking the last. None when --help or --version
  // was asked for: the answer is on `out`. Throws std::invalid_argument, saying why, for a
  // usage that is not valid, and std::runtime_error when a folder or list of --model or
  // --models cannot be read.
  static std::optional<DemoOptions> Parse(int argc, char** argv, std::ostream& out);
};

#endif
