#include "DemoOptions.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "HelpFormatter.h"
#include "KOLVVisibleText.h"
#include "ModelWorkers.h"

namespace {

const char kDescription[] =
    R"(Translates a plant model in a simulation of an XMpLant translator: loads the
advanced merge rules of the XMpLant home, applies them to the plant items (the
elements with a ComponentClass) as it reads the model, fires the statistics
events and prints the rules in effect, what each rule did and the statistics
report. When neither XMpLantHomeOVERRIDE nor QABInstallPath is set, EXAMPLES_DIR
is the home. EXAMPLES_DIR defaults to the sample home and model installed with
the program.
)";

const char kExitStatus[] = R"(Exit status:
  0  translated
  2  a model could not be read or is no plant model (the others are reported),
     the rules file of --rules or the document OLD of --compare is refused, no
     item has an ID of --explain, an output could not be written, or bad usage
  3  with --fail-on-change: translated, and something changed since OLD
)";

const char kAnswers[] = "Answers";  // the group of --help and --version

// The sample home and model installed with the program (in the build tree, a link to the
// source tree's examples/ at the same place relative to the program).
std::string SampleExamplesDir(const char* argv0) {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    program = std::filesystem::absolute(argv0, error);
  }
  return (program.parent_path() / KOLV_EXAMPLES_FROM_PROGRAM).lexically_normal().string();
}

// The options given, in the order of the definition.
std::vector<const CLI::Option*> Given(const CLI::App& app) {
  return app.get_options([](const CLI::Option* option) { return option->count() != 0; });
}

// Why a usage that CLI11 refused is not valid, in the demo's words: an unknown option first,
// as it comes first on the line; then a value missing after the last argument (or after its
// "="), which is all that an option of a value can lack, or one given to a flag; then an
// option that excludes or needs another.
std::string UsageProblem(const CLI::App& app, const CLI::ParseError& error,
                         const std::vector<std::string>& arguments) {
  for (const std::string& extra : app.remaining()) {
    if (extra != "--") {
      return "unknown option " + KOLVVisibleText(extra);
    }
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr && !arguments.empty()) {
    const std::string& back = arguments.back();  // "--html" or "--html="
    const CLI::Option* last = app.get_option_no_throw(back.substr(0, back.find('=')));
    if (last != nullptr && last->get_expected_max() != 0) {
      // --html has always said what its value is.
      return last->get_name() +
             (last->get_name() == "--html" ? " needs a file name" : " needs a value");
    }
    for (const std::string& argument : arguments) {
      const std::size_t equals = argument.find('=');
      const CLI::Option* flag = equals == std::string::npos
                                    ? nullptr
                                    : app.get_option_no_throw(argument.substr(0, equals));
      if (flag != nullptr && flag->get_expected_max() == 0) {
        return flag->get_name() + " takes no value";
      }
    }
  }
  for (const CLI::Option* option : Given(app)) {
    for (const CLI::Option* other : option->get_excludes()) {
      if (other->count() != 0) {
        return option->get_name() + " and " + other->get_name() + " exclude each other";
      }
    }
    for (const CLI::Option* other : option->get_needs()) {
      if (other->count() == 0) {
        return option->get_name() + " needs " + other->get_name();
      }
    }
  }
  return error.what();
}

// What the command line gives that is settled after the parse: the arguments after the
// options, the models in the order given, the workers.
struct Unsettled {
  std::vector<std::string> examplesDirs;
  std::vector<std::string> models, lists;
  std::optional<std::string> jobs;
  const CLI::Option* model = nullptr;
  const CLI::Option* listed = nullptr;
};

// Declares every option of the demo on `app`, in the order of its usage text, each to fill its
// field of `options` or of `unsettled`.
void Declare(CLI::App& app, DemoOptions& options, Unsettled& unsettled) {
  const auto flag = [&](const char* name, const std::string& text) {
    return app.add_flag(name, text)->disable_flag_override();
  };
  // An option given again adds a value, each time one.
  const auto repeated = [&](const char* name, std::vector<std::string>& into, const char* value,
                            const char* text) {
    return app.add_option(name, into, text)
        ->option_text(value)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  };
  // An option given again takes its last value.
  const auto value = [&](const char* name, std::optional<std::string>& into, const char* value,
                         const char* text) {
    return app.add_option(name, into, text)
        ->option_text(value)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  };
  CLI::Option* json = flag("--json",
                           "print the whole statistics store and what each rule did as one JSON "
                           "document instead of the report (the rest goes to standard error)");
  flag("--csv",
       "print the per-class tallies as CSV (type, read, created, discarded, merged, collapsed) "
       "instead of the report (the rest goes to standard error)")
      ->excludes(json);
  value("--html", options.htmlFile, "FILE",
        "also write the statistics as a self-contained HTML page");
  unsettled.model =
      repeated("--model", unsettled.models, "FILE",
               "translate FILE instead of EXAMPLES_DIR/model/SamplePlant.xml; given again, or "
               "naming a folder (every .xml file below it), translate every model of the plant, "
               "each with its own listener and store, and report each model and the plant's "
               "totals");
  unsettled.listed = repeated(
      "--models", unsettled.lists, "LIST",
      "translate each model that the file LIST names, one path a line (\"-\": standard input)");
  value("--jobs", unsettled.jobs, "N",
        "read the models on N workers (default: one per core); on a terminal, standard error "
        "shows how many models are done");
  value("--rules", options.rules, "FILE",
        "apply the rules of FILE instead of asking the merge switch");
  value("--home", options.home, "DIR",
        "take DIR as the XMpLant home instead of the environment's; without EXAMPLES_DIR, "
        "DIR/model/SamplePlant.xml is the model");
  repeated("--explain", options.explain, "ID",
           "print, step by step, what became of the item with that ID; given again, of each "
           "item in the order given (exit status 2: no item has the ID, and the nearest ID is "
           "named)");
  CLI::Option* compare =
      value("--compare", options.compare, "OLD",
            "print what changed since the run whose --json document is OLD: the rules that came, "
            "went or act otherwise, the totals, target objects and classes, the failures and the "
            "items whose fate changed (paths and times are not compared); with --json, also in the "
            "document. OLD that is no statistics document of this tool is refused, saying why");
  flag("--fail-on-change", "with --compare: exit with status 3 when anything changed")
      ->needs(compare);
  flag("--stable",
       "leave out of the report what changes from run to run (the source file, the options, "
       "the time, the rules file's path), so that two reports can be compared line by line");
  // Every argument after the options, so that a second one is refused by name.
  app.add_option("EXAMPLES_DIR", unsettled.examplesDirs)->take_all();
  app.set_help_flag("-h,--help", "print this text and exit")->group(kAnswers);
  app.set_version_flag("--version", std::string("xmplant-demo ") + KOLV_PROJECT_VERSION,
                       "print the version and exit")
      ->group(kAnswers);
}

// The models of --model and --models, in the order given.
ModelPaths ModelsOf(const CLI::App& app, const Unsettled& unsettled) {
  ModelPaths models;
  std::size_t next[2] = {0, 0};
  for (const CLI::Option* option : app.parse_order()) {
    if (option == unsettled.model) {
      models.Add(unsettled.models[next[0]++]);
    } else if (option == unsettled.listed) {
      models.AddListed(unsettled.lists[next[1]++]);
    }
  }
  return models;
}

// Fills in what the parse left to settle; throws as DemoOptions::Parse does.
void Settle(const CLI::App& app, const Unsettled& unsettled, const char* argv0,
            DemoOptions& options) {
  using Output = DemoOptions::Output;
  if (unsettled.examplesDirs.size() > 1) {
    throw std::invalid_argument("more than one EXAMPLES_DIR");
  }
  options.output = app.count("--json") != 0  ? Output::kJson
                   : app.count("--csv") != 0 ? Output::kCsv
                                             : Output::kReport;
  options.failOnChange = app.count("--fail-on-change") != 0;
  options.stable = app.count("--stable") != 0;
  options.jobs = unsettled.jobs ? ModelWorkers::JobsNamed(*unsettled.jobs).value_or(0)
                                : ModelWorkers::DefaultJobs();
  if (options.jobs == 0) {
    throw std::invalid_argument("--jobs takes a number of workers from 1, not " +
                                KOLVVisibleText(*unsettled.jobs));
  }
  options.models = ModelsOf(app, unsettled);
  // --home DIR and a plain DIR take the same home's model; the sample's only without either.
  const std::string sample = SampleExamplesDir(argv0);
  options.examplesDir = !unsettled.examplesDirs.empty() ? unsettled.examplesDirs.front()
                        : options.home                  ? *options.home
                                                        : sample;
  std::error_code error;
  options.sampleHome = std::filesystem::equivalent(options.examplesDir, sample, error);
  if (options.models.Empty()) {
    options.models.Add(options.examplesDir + "/model/SamplePlant.xml");
  }
}

}  // namespace

std::optional<DemoOptions> DemoOptions::Parse(int argc, char** argv, std::ostream& out) {
  CLI::App app(kDescription, "xmplant-demo");
  app.formatter(std::make_shared<HelpFormatter>());
  app.footer(kExitStatus);
  DemoOptions options;
  Unsettled unsettled;
  Declare(app, options, unsettled);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return std::nullopt;
  } catch (const CLI::CallForVersion& version) {
    out << version.what() << "\n";
    return std::nullopt;
  } catch (const CLI::ParseError& error) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    throw std::invalid_argument(UsageProblem(app, error, arguments));
  }
  Settle(app, unsettled, argv[0], options);
  return options;
}
