// Where each finding code is explained: an anchor of the rules-file documentation, named by
// --help, the manual page, SARIF and checkstyle output alike. Stateless.
#ifndef KOLV_TOOLS_FINDING_HELP_H
#define KOLV_TOOLS_FINDING_HELP_H

#include <string>

class FindingHelp {
 public:
  // The documentation page that explains every code, as installed and in the sources.
  static constexpr const char* kPage = "docs/rules-file.md";
  // "docs/rules-file.md#duplicate-key".
  static std::string AnchorOf(const std::string& code) { return std::string(kPage) + "#" + code; }
};

#endif
