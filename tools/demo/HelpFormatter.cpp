#include "HelpFormatter.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "HelpLayout.h"

namespace {

using Options = std::vector<const CLI::Option*>;

// "--model FILE": the option's first long name, then its value's name when it takes one.
std::string Usage(const CLI::Option& option) {
  const std::string& value = option.get_option_text();
  return "--" + option.get_lnames().front() + (value.empty() ? std::string() : " " + value);
}

// One bracket of a usage line: options that exclude each other, and the options that need
// one of them, inside it.
struct Bracket {
  Options alternatives;
  Options inside;

  std::string Text() const {
    std::string text = "[";
    for (const CLI::Option* option : alternatives) {
      text += (text.size() > 1 ? " | " : "") + Usage(*option);
    }
    for (const CLI::Option* option : inside) {
      text += " [" + Usage(*option) + "]";
    }
    const bool repeated =
        alternatives.front()->get_multi_option_policy() == CLI::MultiOptionPolicy::TakeAll;
    return text + (repeated ? "]..." : "]");
  }
};

bool Holds(const std::set<CLI::Option*>& options, const CLI::Option* option) {
  return std::any_of(options.begin(), options.end(),
                     [option](const CLI::Option* member) { return member == option; });
}

// The bracket that `option` belongs to, when it excludes or needs an option of one already
// made; null when it opens a bracket of its own.
Bracket* BracketOf(std::vector<Bracket>& brackets, const CLI::Option& option, bool& inside) {
  for (Bracket& bracket : brackets) {
    for (const CLI::Option* other : bracket.alternatives) {
      if (Holds(option.get_excludes(), other)) {
        inside = false;
        return &bracket;
      }
      if (Holds(option.get_needs(), other)) {
        inside = true;
        return &bracket;
      }
    }
  }
  return nullptr;
}

// The words after the program's name on its first usage line.
std::vector<std::string> MainUsage(const Options& options, const Options& positionals) {
  std::vector<Bracket> brackets;
  for (const CLI::Option* option : options) {
    bool inside = false;
    if (Bracket* bracket = BracketOf(brackets, *option, inside)) {
      (inside ? bracket->inside : bracket->alternatives).push_back(option);
    } else {
      brackets.push_back({{option}, {}});
    }
  }
  std::vector<std::string> words;
  for (const Bracket& bracket : brackets) {
    words.push_back(bracket.Text());
  }
  if (!positionals.empty()) {
    words.push_back("[--]");
  }
  for (const CLI::Option* positional : positionals) {
    words.push_back("[" + positional->get_name() + "]");
  }
  return words;
}

// "  --model FILE    text" in the demo's columns.
std::string Item(const std::string& name, const std::string& description) {
  return HelpItem(name, description, HelpFormatter::kTextColumn, HelpFormatter::kWidth);
}

}  // namespace

std::string HelpFormatter::make_help(const CLI::App* app, std::string name,
                                     CLI::AppFormatMode) const {
  const Options options = app->get_options([](const CLI::Option* o) { return o->nonpositional(); });
  const Options positionals =
      app->get_options([](const CLI::Option* o) { return o->get_positional(); });
  const std::string main = options.empty() ? std::string() : options.front()->get_group();
  Options first, others;
  for (const CLI::Option* option : options) {
    (option->get_group() == main ? first : others).push_back(option);
  }
  const std::string usage = "usage: " + name + " ";
  std::string help = HelpFilled(usage, MainUsage(first, positionals), usage.size(), kWidth);
  std::vector<std::string> answers;
  for (const CLI::Option* option : others) {
    answers.push_back((answers.empty() ? "" : "| ") + Usage(*option));
  }
  if (!answers.empty()) {
    help += HelpFilled(std::string(usage.size() - name.size() - 1, ' ') + name + " ", answers,
                       usage.size(), kWidth);
  }
  help += "\n" + app->get_description() + "\nOptions:\n";
  for (const CLI::Option* option : first) {
    help += Item(Usage(*option), option->get_description());
  }
  if (!positionals.empty()) {
    help += Item("--", "end the options: what follows is " + positionals.front()->get_name());
  }
  for (const CLI::Option* option : others) {
    help += Item(Usage(*option), option->get_description());
  }
  return help + "\n" + app->get_footer();
}
