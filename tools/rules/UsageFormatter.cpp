#include "UsageFormatter.h"

#include <sstream>

std::string UsageFormatter::Item(const std::string& label, const std::string& description) {
  std::string text = "  " + label;
  // A short label is padded to the column of the descriptions, a longer one set off by two.
  text += text.size() + 2 <= kDescriptionColumn ? std::string(kDescriptionColumn - text.size(), ' ')
                                                : "  ";
  std::size_t lineStart = 0;
  bool first = true;
  std::istringstream words(description);
  for (std::string word; words >> word; first = false) {
    if (!first && text.size() - lineStart + 1 + word.size() > kWidth) {
      text += "\n";
      lineStart = text.size();
      text += std::string(kDescriptionColumn, ' ');
    } else if (!first) {
      text += " ";
    }
    text += word;
  }
  return text + "\n";
}

std::string UsageFormatter::Items(const CLI::App& app, const char* group) const {
  std::string text;
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_group() != group) {
      continue;
    }
    std::string label = "--" + option->get_lnames().front();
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
