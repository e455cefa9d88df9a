// A value from a file or the environment as a finding quotes it: in double quotes, with \" and
// \\ for those two and \xNN for control characters, and cut short when long. The cut falls
// on a character boundary, so a shortened quote is still UTF-8. A pure function.
#ifndef KOLV_QUOTED_TEXT_H
#define KOLV_QUOTED_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

// The longest part of a value that a finding quotes, in bytes.
constexpr std::size_t kQuotedBytes = 80;

// The text quoted; when longer than maxBytes, its first whole characters within maxBytes and
// "..." before the closing quote.
std::string KOLVQuotedText(std::string_view text, std::size_t maxBytes = kQuotedBytes);

#endif
