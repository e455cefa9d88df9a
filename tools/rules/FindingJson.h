// A finding as a JSON object for --json: file, line, column, severity, code, message (and
// variable, for one about the environment), the strings exact, not escaped. Stateless.
#ifndef KOLV_TOOLS_FINDING_JSON_H
#define KOLV_TOOLS_FINDING_JSON_H

#include <nlohmann/json.hpp>

#include "KOLVAdvMergeFinding.h"

class FindingJson {
 public:
  using Json = nlohmann::ordered_json;  // keeps the fields in the order they are written

  static Json Of(const KOLVAdvMergeFinding& finding);
  // A count or position, or null for 0 (not known).
  static Json Number(unsigned long value);
};

#endif
