// xmplant-rules: the checker of advanced merge rules files and of the merge
// switch. For each rules file (or the one the XMpLant home of the environment
// puts in effect) it says what the library decided and why, points at every
// mistake with file, line and column, and lists the rules filed. The findings
// come from the library's own decisions, reported to a reporter while the merge
// switch and Load run: the checker holds no rule of the formats itself. This
// file holds the options and the dispatch: the checks are RulesCheck and
// IniCheck, and each output format is a CheckFormatter of the table kFormats.
// See kUsage for the options and exit codes.
#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "CheckFormatter.h"
#include "CheckerOptions.h"
#include "CheckstyleReport.h"
#include "IniCheck.h"
#include "JsonDocument.h"
#include "KOLVVisibleText.h"
#include "RulesCheck.h"
#include "SarifLog.h"
#include "TextDocument.h"

namespace {

const char kStandardInput[] = "-";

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

// The output formats by name: a new one is a row here and a CheckFormatter of
// its own.
struct FormatRow {
  const char* name;
  std::unique_ptr<CheckFormatter> (*make)(std::ostream& out, const CheckerOptions& options);
};
const FormatRow kFormats[] = {
    {"text",
     [](std::ostream& out, const CheckerOptions& options) -> std::unique_ptr<CheckFormatter> {
       return std::make_unique<TextDocument>(out, TextDocument::TerminalStyle(options.colour),
                                             options.quiet);
     }},
    {"gcc",  // the findings alone, never in colour
     [](std::ostream& out, const CheckerOptions&) -> std::unique_ptr<CheckFormatter> {
       return std::make_unique<TextDocument>(out, FindingText::Style{}, true);
     }},
    {"json",
     [](std::ostream& out, const CheckerOptions&) -> std::unique_ptr<CheckFormatter> {
       return std::make_unique<JsonDocument>(out, KOLV_PROJECT_VERSION);
     }},
    {"sarif",
     [](std::ostream& out, const CheckerOptions&) -> std::unique_ptr<CheckFormatter> {
       return std::make_unique<SarifLog>(out, KOLV_PROJECT_VERSION);
     }},
    {"checkstyle",
     [](std::ostream& out, const CheckerOptions&) -> std::unique_ptr<CheckFormatter> {
       return std::make_unique<CheckstyleReport>(out);
     }},
};

// The row of the format `name`, or null.
const FormatRow* FormatterRow(const std::string& name) {
  for (const FormatRow& row : kFormats) {
    if (name == row.name) {
      return &row;
    }
  }
  return nullptr;
}

// --- command line ---

int BadUsage(const std::string& problem) {
  std::cerr << "xmplant-rules: " << KOLVVisibleText(problem) << " (try --help)\n";
  return kFailed;
}

std::optional<ColourChoice> ColourNamed(const std::string& name) {
  return name == "auto"     ? std::optional<ColourChoice>(ColourChoice::kAuto)
         : name == "always" ? std::optional<ColourChoice>(ColourChoice::kAlways)
         : name == "never"  ? std::optional<ColourChoice>(ColourChoice::kNever)
                            : std::nullopt;
}

// Reads the command line into `options`; a problem, or empty. --help and
// --version are answered by main before.
std::string ReadOptions(int argc, char** argv, CheckerOptions& options) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (optionsEnded || argument == kStandardInput || argument.empty() || argument[0] != '-') {
      options.rulesFiles.push_back(argument);
      continue;
    }
    // "--name=value" and "--name value" alike, for the options that take a
    // value.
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
      options.format = "json";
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
      if (FormatterRow(*value) == nullptr) {
        return "unknown format " + *value;
      }
      options.format = *value;
    } else if (argument == "--severity") {
      const auto least = FindingFilter::SeverityNamed(*value);
      if (!least) {
        return "unknown severity " + *value;
      }
      options.filter.SetLeast(*least);
      options.severityChosen = true;
    } else if (argument == "--color") {
      const std::optional<ColourChoice> colour = ColourNamed(*value);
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

// Checks what the options name and writes it in their format to `out`.
int Check(const CheckerOptions& options, std::ostream& out) {
  if (options.ini && !options.rulesFiles.empty()) {
    return BadUsage("--ini takes no rules files");
  }
  const std::unique_ptr<CheckFormatter> formatter =
      FormatterRow(options.format)->make(out, options);
  if (options.ini) {
    const IniCheck ini = IniCheck::Of(options, *options.ini);
    formatter->OnIni(ini);
    return ini.status;
  }
  std::string problem;
  const RulesCheck run = RulesCheck::Of(options, problem);
  if (!problem.empty()) {
    std::cerr << "xmplant-rules: " << KOLVVisibleText(problem) << "\n";
    return kFailed;
  }
  formatter->Begin(run.Switch(), run.MergingOff());
  for (const std::unique_ptr<FileCheck>& file : run.Files()) {
    formatter->OnFile(*file, run.StatusOf(*file));
  }
  formatter->End(run.Status());
  return run.Status();
}

// The output is lost when writing or flushing standard output failed (a full
// disk, a closed pipe): then the status must not say that all went well.
int Delivered(int status) {
  std::cout.flush();
  if (!std::cout || std::ferror(stdout) != 0) {
    std::cerr << "xmplant-rules: cannot write standard output\n";
    return kFailed;
  }
  return status;
}

}  // namespace

// Running out of memory anywhere (a huge model, a worker's trial) ends the run
// with a message and the status of a failed run, as the demo ends, rather than
// an abort.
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
  CheckerOptions options;
  const std::string problem = ReadOptions(argc, argv, options);
  if (!problem.empty()) {
    return BadUsage(problem);
  }
  return Delivered(Check(options, std::cout));
} catch (const std::bad_alloc&) {
  std::cerr << "xmplant-rules: out of memory\n";
  return kFailed;
}
