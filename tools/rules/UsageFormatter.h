// The --help text of xmplant-rules, laid out from the options as CLI11 holds them: a preamble
// (the usage lines and what the program does), then "Options:" with each option of the group
// kOptions as "  --name TYPE  description", the line "--" that ends the options, the options
// of the group kAnswers (--help, --version), and the footer (the exit statuses). Each
// description is filled to kWidth columns under kDescriptionColumn, so that the manual page
// made from --help reads the same. Holds its texts; stateless otherwise.
#ifndef KOLV_TOOLS_USAGE_FORMATTER_H
#define KOLV_TOOLS_USAGE_FORMATTER_H

#include <string>

#include <CLI/CLI.hpp>

class UsageFormatter : public CLI::FormatterBase {
 public:
  static constexpr const char* kOptions = "Options";
  static constexpr const char* kAnswers = "Answers";
  static constexpr std::size_t kWidth = 76;
  static constexpr std::size_t kDescriptionColumn = 14;

  // `endOfOptions`: what "--" does, listed before the answers.
  UsageFormatter(std::string preamble, std::string endOfOptions)
      : preamble_(std::move(preamble)), endOfOptions_(std::move(endOfOptions)) {}

  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override;

  // One option's lines: `label` at column 2, `description` filled beside it and under
  // kDescriptionColumn, each line ended by a line feed.
  static std::string Item(const std::string& label, const std::string& description);

 private:
  std::string Items(const CLI::App& app, const char* group) const;

  std::string preamble_;
  std::string endOfOptions_;
};

#endif
