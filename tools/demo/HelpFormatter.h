// The --help text of a tool, made from its CLI11 definition in the form that the manual pages
// are made from (man/help-to-man.sh): the usage lines, the description, "Options:" with each
// option and its text, the footer (the exit status). Set on a CLI::App, which shares its
// ownership; stateless, so one formatter may serve any number of apps.
#ifndef KOLV_TOOLS_HELP_FORMATTER_H
#define KOLV_TOOLS_HELP_FORMATTER_H

#include <CLI/CLI.hpp>

#include <string>

class HelpFormatter : public CLI::FormatterBase {
 public:
  // The usage lines: one for the options of the app's first group (each in brackets, those
  // that exclude each other as alternatives, one that needs another inside that one's, a
  // repeatable one followed by "...", then "[--]" and the positionals), and one for each other
  // group, its flags as alternatives ("--help | --version"). Then the app's description, then
  // "Options:": every option by its long name and value, its text wrapped beside it, "--"
  // before the first of another group when there are positionals; then the footer. Every line
  // is at most kWidth columns but for a word longer than a line.
  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override;

  static constexpr std::size_t kWidth = 80;
  static constexpr std::size_t kTextColumn = 18;  // where each option's text begins
};

#endif
