// xmplant-rules: the checker of advanced merge rules files and of the merge switch. For each
// rules file (or the one the XMpLant home of the environment puts in effect) it says what the
// library decided and why, points at every mistake with file, line and column, and lists the
// rules filed. The findings come from the library's own decisions, reported to a reporter
// while the merge switch and Load run: the checker holds no rule of the formats itself. This
// file holds the options and the dispatch: the checks are RulesCheck and IniCheck, and each
// output format is a CheckFormatter of the FormatTable; --fix and --diff are the FixRun. See
// ReadOptions for the options and kExitStatus for the exit codes.
#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "CheckFormatter.h"
#include "CheckerOptions.h"
#include "CommandLine.h"
#include "FixRun.h"
#include "FormatTable.h"
#include "IniCheck.h"
#include "KOLVVisibleText.h"
#include "ModelPaths.h"
#include "RulesCheck.h"

namespace {

// --- command line ---

const char kPreamble[] = R"(usage: xmplant-rules [OPTION...] [--] [RULES_FILE...]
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
  model = PATH

(a model's PATH taken from that folder, each line one more model, before
those of --model). A code that is none is named with the nearest code.

Each code is explained in the documentation at the anchor of its name: the
codes about rules files in docs/rules-file.md (rules-file.md#duplicate-key),
those about XmPlant.ini and the environment in docs/configuration.md
(configuration.md#ini-comment).

)";

const char kExitStatus[] = R"(Exit status:
  0  every rules file was loaded (with --strict: and nothing was found)
  1  advanced merging is off, or no XMpLant home was found
  2  a rules file could not be loaded, bad usage, the output was lost, or
     memory ran out
  3  with --strict: every rules file was loaded, but something was found
)";

int BadUsage(const std::string& problem) {
  // Goes to standard error, so standard output holds no stray line for a program that reads it.
  // The problem can repeat an argument word for word, hence the escaping.
  std::cerr << "xmplant-rules: " << KOLVVisibleText(problem) << " (try --help)\n";
  return kFailed;
}

std::optional<ColourChoice> ColourNamed(const std::string& name) {
  return name == "auto"     ? std::optional<ColourChoice>(ColourChoice::kAuto)
         : name == "always" ? std::optional<ColourChoice>(ColourChoice::kAlways)
         : name == "never"  ? std::optional<ColourChoice>(ColourChoice::kNever)
                            : std::nullopt;
}

// Reads the command line into `options`: the problem, or empty. Throws CommandLine::Answer for
// --help and --version. The last value of an option counts; --exclude, --model and --models
// add up.
std::string ReadOptions(int argc, char** argv, CheckerOptions& options) {
  CommandLine line("xmplant-rules", kPreamble,
                   "end of the options: every later argument is a rules file", kExitStatus);
  line.Value("--format", "FORMAT",
             "text (the default), gcc (the findings only, one a line, never in colour), json, "
             "sarif (SARIF 2.1.0) or checkstyle",
             [&options](const std::string& name) {
               options.format = name;
               return FormatTable::Knows(name) ? "" : "unknown format " + name;
             });
  line.Flag("--json",
            "the same as --format json: one document, or an array of documents for several files, "
            "each with its findings as objects",
            [&options] { options.format = "json"; });
  line.Flag("--strict", "exit with status 3 when anything was found, warnings included",
            [&options] { options.strict = true; });
  line.Flag("--quiet", "print the findings only", [&options] { options.quiet = true; });
  line.Flag("--recursive",
            "a RULES_FILE that is a folder stands for every .xml file below it, in the order of "
            "their paths (without it, a folder is an error)",
            [&options] { options.recursive = true; });
  line.Flag("--fix",
            "apply the fixes that the findings of each RULES_FILE carry, in place, and print one "
            "line a fix (FILE:LINE:COLUMN: old \u2192 new) instead of the findings; a file that "
            "changed since it was read, is not UTF-8 or has overlapping fixes is left as it is "
            "(exit status 2)",
            [&options] { options.fix = true; });
  line.Flag("--diff",
            "print the fixes of each RULES_FILE as a unified diff (for patch -p1 or git apply) "
            "instead of the findings, and change no file",
            [&options] { options.diff = true; });
  line.Flag("--rules-files-only",
            "skip each RULES_FILE whose root element is PlantModel, without a word: a plant model "
            "among the files, as the pre-commit hook may be given one, is not checked",
            [&options] { options.rulesFilesOnly = true; });
  line.Value("--exclude", "CODE",
             "do not show findings of CODE (several: CODE,CODE, or the option again)",
             [&options](const std::string& codes) -> std::string {
               options.filter.Exclude(codes);
               for (const std::string& code : FindingFilter::CodesOf(codes)) {
                 if (const auto unknown = FindingFilter::UnknownCode(code)) {
                   return unknown->message;
                 }
               }
               return "";
             });
  line.Value("--severity", "LEVEL", "show only findings of LEVEL (error or warning) and above",
             [&options](const std::string& level) {
               const auto least = FindingFilter::SeverityNamed(level);
               options.filter.SetLeast(least.value_or(FindingFilter::Severity::kWarning));
               options.severityChosen = true;
               return least ? "" : "unknown severity " + level;
             });
  line.Value("--color", "WHEN", "colour and source lines: auto (on a terminal), always, never",
             [&options](const std::string& when) {
               const std::optional<ColourChoice> colour = ColourNamed(when);
               options.colour = colour.value_or(ColourChoice::kAuto);
               return colour ? "" : "--color takes auto, always or never, not " + when;
             });
  line.Value("--model", "MODEL",
             "also try the rules on the plant model MODEL as the demo host applies them, and point "
             "at each rule that acts on nothing (with the model's nearest value), each selector no "
             "item satisfies, each exclusion group that keeps nothing out and each rule that an "
             "S3DType rule overrides (exit status 2: the model cannot be read, or is no plant "
             "model). Given again, or naming a folder (every .xml file below it), the rules are "
             "tried on every model of the plant at once, and a rule is judged on all of them: what "
             "it does in only some models is no finding",
             [&options](const std::string& path) {
               return CommandLine::Guarded([&] { options.models.Add(path); });
             });
  line.Value("--models", "LIST",
             "also try the rules on each model that the file LIST names, one path a line (\"-\": "
             "standard input)",
             [&options](const std::string& list) {
               return CommandLine::Guarded([&] { options.models.AddListed(list); });
             });
  line.Value("--jobs", "N",
             "read the models on N workers (default: one per core); on a terminal, standard error "
             "shows how many models are done",
             [&options](const std::string& count) {
               const std::optional<unsigned> jobs = ModelWorkers::JobsNamed(count);
               options.jobs = jobs.value_or(options.jobs);
               return jobs ? "" : "--jobs takes a number of workers from 1, not " + count;
             });
  line.Value("--ini", "FILE",
             "check FILE as an XmPlant.ini (exit status 1: it names no rules file, so advanced "
             "merging would be off)",
             [&options](const std::string& path) {
               options.ini = path;
               return "";
             });
  line.Answering("--help,-h", "print this text and exit", [&line] { return line.Help(); });
  line.Answering("--version", "print the version and exit",
                 [] { return std::string("xmplant-rules ") + KOLV_PROJECT_VERSION + "\n"; });
  std::string problem = line.Read(argc, argv, options.rulesFiles);
  if (problem.empty() && options.recursive) {
    // The models' rule for a folder: every .xml file below it, sorted; one without is refused.
    problem = CommandLine::Guarded([&options] {
      ModelPaths files;
      for (const std::string& path : options.rulesFiles) {
        files.Add(path);
      }
      options.rulesFiles = files.Paths();
    });
  }
  return problem;
}

// --fix and --diff: the fixes of every rules file checked, applied or printed as a diff.
int Fix(const CheckerOptions& options, std::ostream& out) {
  if (options.rulesFiles.empty() || options.ini) {
    return BadUsage(std::string(options.fix ? "--fix" : "--diff") + " takes rules files");
  }
  std::string problem;
  const RulesCheck run = RulesCheck::Of(options, problem);
  if (!problem.empty()) {
    std::cerr << "xmplant-rules: " << KOLVVisibleText(problem) << "\n";
    return kFailed;
  }
  return FixRun::Of(run, options.diff, out, std::cerr);
}

// Checks what the options name and writes it in their format to `out`.
int Check(const CheckerOptions& options, std::ostream& out) {
  if (options.ini && !options.rulesFiles.empty()) {
    return BadUsage("--ini takes no rules files");
  }
  const std::unique_ptr<CheckFormatter> formatter = FormatTable::Make(options.format, out, options);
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

// The output is lost when writing or flushing standard output failed (a full disk, a closed
// pipe): then the status must not say that all went well.
int Delivered(int status) {
  // Small output may still sit in a buffer, where a full disk goes unnoticed; the flush forces the
  // write so that the test below can see it fail. Both the C++ stream and the C stream are asked.
  std::cout.flush();
  if (!std::cout || std::ferror(stdout) != 0) {
    std::cerr << "xmplant-rules: cannot write standard output\n";
    return kFailed;
  }
  return status;
}

}  // namespace

// Running out of memory anywhere (a huge model, a worker's trial) ends the run with a message
// and the status of a failed run, as the demo ends, rather than an abort.
int main(int argc, char** argv) try {
  CheckerOptions options;
  std::string problem;
  try {
    problem = ReadOptions(argc, argv, options);
  } catch (const CommandLine::Answer& answer) {
    std::cout << answer.text;
    return Delivered(kLoaded);
  }
  if (!problem.empty()) {
    return BadUsage(problem);
  }
  return Delivered(options.fix || options.diff ? Fix(options, std::cout)
                                               : Check(options, std::cout));
} catch (const std::bad_alloc&) {
  std::cerr << "xmplant-rules: out of memory\n";
  return kFailed;
}
