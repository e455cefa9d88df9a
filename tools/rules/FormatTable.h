// The output formats of xmplant-rules by name: each row makes its CheckFormatter over the
// stream it is given, which the formatter borrows. A new format is a row of the table and a
// CheckFormatter of its own. Constants only.
#ifndef KOLV_TOOLS_FORMAT_TABLE_H
#define KOLV_TOOLS_FORMAT_TABLE_H

#include <memory>
#include <ostream>
#include <string>

#include "CheckFormatter.h"
#include "CheckerOptions.h"

class FormatTable {
 public:
  // Whether a format is called `name` ("text", "gcc", "json", "sarif", "checkstyle").
  static bool Knows(const std::string& name);
  // The formatter of the format `name`, which Knows, writing to `out`.
  static std::unique_ptr<CheckFormatter> Make(const std::string& name, std::ostream& out,
                                              const CheckerOptions& options);
};

#endif
