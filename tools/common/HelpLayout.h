// The layout that both tools' --help texts share, so that the manual pages made from them read
// alike: words filled to a width, and an option's item with its text beside its name. Pure
// functions of their arguments.
#ifndef KOLV_TOOLS_HELP_LAYOUT_H
#define KOLV_TOOLS_HELP_LAYOUT_H

#include <cstddef>
#include <string>
#include <vector>

// The words of `text`, split at white space.
std::vector<std::string> HelpWords(const std::string& text);

// `start` followed by `words`, one space apart, filled to `width` columns; each line after the
// first is indented to `indent` columns. A word longer than a line stands on a line of its own.
// Ends with a line feed.
std::string HelpFilled(std::string start, const std::vector<std::string>& words, std::size_t indent,
                       std::size_t width);

// "  --model FILE    text": `label` at column 2, `description` filled beside it from
// `column`, or two spaces after a label that reaches into that column.
std::string HelpItem(const std::string& label, const std::string& description, std::size_t column,
                     std::size_t width);

#endif
