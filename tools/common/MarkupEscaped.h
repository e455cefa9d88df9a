// Text as HTML or XML element content or attribute value: &, <, > and " as entities. For the
// demo's page and the checker's checkstyle report. A pure function.
#ifndef KOLV_TOOLS_MARKUP_ESCAPED_H
#define KOLV_TOOLS_MARKUP_ESCAPED_H

#include <string>
#include <string_view>

inline std::string MarkupEscaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

#endif
