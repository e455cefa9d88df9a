// A text of several lines made safe to print line by line: each line escaped as
// KOLVVisibleText escapes it, the line feeds between them kept, so that a parser's report or a
// log reads as the lines it holds. A pure function, safe from any thread.
#ifndef KOLV_VISIBLE_LINES_H
#define KOLV_VISIBLE_LINES_H

#include <string>
#include <string_view>

// Every line of `text` escaped, its line feeds kept (a carriage return is escaped with its
// line).
std::string KOLVVisibleLines(std::string_view text);

#endif
