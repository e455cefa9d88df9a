#include "CommandLine.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "UsageFormatter.h"

CommandLine::CommandLine(const std::string& name, std::string preamble, std::string endOfOptions,
                         std::string footer)
    : app_("", name) {
  app_.formatter(std::make_shared<UsageFormatter>(std::move(preamble), std::move(endOfOptions)));
  app_.footer(std::move(footer));
  app_.set_help_flag();  // --help is answered where it stands, by Answering
  app_.allow_extras();   // the operands and unknown options, judged by Leftovers
}

void CommandLine::Value(const char* name, const char* type, const char* description,
                        std::function<std::string(const std::string&)> take) {
  app_.add_option_function<std::string>(
          name,
          [this, take = std::move(take)](const std::string& value) {
            Note("");  // an unknown option before this one is the problem
            if (problem_.empty()) {
              Note(take(value));
            }
          },
          description)
      ->type_name(type)
      ->group(UsageFormatter::kOptions)
      ->trigger_on_parse();
}

void CommandLine::Flag(const char* names, const char* description, std::function<void()> take) {
  app_.add_flag_callback(names, std::move(take), description)
      ->group(UsageFormatter::kOptions)
      ->disable_flag_override()
      ->trigger_on_parse();
}

void CommandLine::Answering(const char* names, const char* description,
                            std::function<std::string()> text) {
  app_.add_flag_callback(
          names, [text = std::move(text)] { throw Answer{text()}; }, description)
      ->group(UsageFormatter::kAnswers)
      ->disable_flag_override()
      ->trigger_on_parse();
}

std::string CommandLine::Guarded(const std::function<void()>& add) {
  try {
    add();
  } catch (const std::runtime_error& problem) {
    return problem.what();
  }
  return {};
}

void CommandLine::Note(const std::string& problem) {
  if (problem_.empty()) {
    std::vector<std::string> operands;
    const std::string unknown = Leftovers(operands);
    problem_ = unknown.empty() ? problem : "unknown option " + unknown;
  }
}

std::string CommandLine::Leftovers(std::vector<std::string>& operands) const {
  bool ended = false;
  for (const std::string& argument : app_.remaining()) {
    if (!ended && argument == "--") {
      ended = true;
    } else if (!ended && argument.size() > 1 && argument[0] == '-') {
      return argument;
    } else {
      operands.push_back(argument);
    }
  }
  return {};
}

std::vector<std::string> CommandLine::Arguments(int argc, char** argv,
                                                std::vector<std::string>& given) const {
  std::vector<std::string> arguments;
  bool ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // CLI11 reads "--name=" as "--name" alone: an option's value is then the next argument,
    // and a flag takes it as given no value. It is an empty value, which a flag refuses.
    const CLI::Option* option =
        !ended && argument.size() > 3 && argument.back() == '='
            ? app_.get_option_no_throw(argument.substr(0, argument.size() - 1))
            : nullptr;
    if (option != nullptr && option->get_items_expected_max() != 0) {
      arguments.insert(arguments.end(), {argument.substr(0, argument.size() - 1), ""});
      given.insert(given.end(), {argument, argument});
    } else {
      arguments.push_back(option != nullptr ? argument + "-" : argument);
      given.push_back(argument);
    }
    ended = ended || argument == "--";
  }
  return arguments;
}

std::string CommandLine::Read(int argc, char** argv, std::vector<std::string>& operands) {
  std::vector<std::string> given;  // as given, for each argument CLI11 reads
  const std::vector<std::string> arguments = Arguments(argc, argv, given);
  std::vector<std::string> unread(arguments.rbegin(), arguments.rend());  // as CLI11 takes them
  try {
    app_.parse(unread);
  } catch (const CLI::ParseError&) {
    // CLI11 refuses an option without its value and a flag given one: the argument it read
    // last, before those still unread.
    const std::string& refused = given[arguments.size() - 1 - unread.size()];
    Note(refused.find('=') != std::string::npos ? "unknown option " + refused
                                                : refused + " needs a value");
    return problem_;
  }
  Note("");  // an option that is not one of the tool's, when one was given
  if (problem_.empty()) {
    Leftovers(operands);
  }
  return problem_;
}
