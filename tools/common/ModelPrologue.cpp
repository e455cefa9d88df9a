/*
 * Decides from a model's first bytes whether its root element comes with no DOCTYPE before it. It
 * skips white space, processing instructions and comments until something else appears. False also
 * covers a start that ends before the root is reached.
 */
#include "ModelPrologue.h"

#include <string>

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A character that may begin an element's name, as far as ASCII tells (any byte of a
// non-ASCII character may).
bool StartsName(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || byte >= 0x80;
}

}  // namespace

bool ModelPrologue::RootWithoutDoctype(std::string_view start) {
  std::string text;
  text.reserve(start.size());
  // Without its NUL bytes, ASCII text in UTF-16 reads like 8-bit text.
  for (const char c : start) {
    if (c != '\0') {
      text += c;
    }
  }
  std::size_t at = 0;
  while (at < text.size() && static_cast<unsigned char>(text[at]) >= 0x80) {
    ++at;  // the byte order mark
  }
  const auto skipPast = [&](const char* end) {
    const std::size_t found = text.find(end, at);
    at = found == std::string::npos ? std::string::npos
                                    : found + std::char_traits<char>::length(end);
    return found != std::string::npos;
  };
  for (;;) {
    while (at < text.size() && IsSpace(text[at])) {
      ++at;
    }
    if (text.compare(at, 2, "<?") == 0) {
      if (!skipPast("?>")) {
        return false;
      }
    } else if (text.compare(at, 4, "<!--") == 0) {
      // Stepping past the opening keeps its hyphens out of the search; otherwise "<!-->" would
      // pass for a whole comment.
      at += 4;
      if (!skipPast("-->")) {
        return false;
      }
    } else {
      // "<!DOCTYPE" gives false here, since '!' cannot start a name.
      return at + 1 < text.size() && text[at] == '<' && StartsName(text[at + 1]);
    }
  }
}
