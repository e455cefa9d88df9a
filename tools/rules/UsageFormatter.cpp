/*
 * Joins the help text from the options registered in the app, in the app's own order within each
 * group, with the "--" line placed between the two groups.
 */
#include "UsageFormatter.h"

#include "HelpLayout.h"

std::string UsageFormatter::Item(const std::string& label, const std::string& description) {
  return HelpItem(label, description, kDescriptionColumn, kWidth);
}

std::string UsageFormatter::Items(const CLI::App& app, const char* group) const {
  std::string text;
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_group() != group) {
      continue;
    }
    // Each listed option needs a long name, as front() of an empty list is undefined; short names
    // such as -h are not shown.
    std::string label = "--" + option->get_lnames().front();
    // A maximum of 0 marks a flag, which takes no value and so shows no type.
    if (option->get_items_expected_max() != 0) {
      label += " " + option->get_type_name();
    }
    text += Item(label, option->get_description());
  }
  return text;
}

std::string UsageFormatter::make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const {
  return preamble_ + "Options:\n" + Items(*app, kOptions) + Item("--", endOfOptions_) +
         Items(*app, kAnswers) + "\n" + app->get_footer();
}
