// A finding as a JSON object for --json: file, line, column, severity, code, message (and
// variable, for one about the environment; fix, the edits that remedy it, for one that carries
// them), the strings exact, not escaped. Stateless; the object is written to a writer that the
// caller owns.
#ifndef KOLV_TOOLS_FINDING_JSON_H
#define KOLV_TOOLS_FINDING_JSON_H

#include "JsonWriter.h"
#include "KOLVAdvMergeFinding.h"

class FindingJson {
 public:
  using Json = JsonWriter::Json;

  static void Write(JsonWriter& out, const KOLVAdvMergeFinding& finding);
};

#endif
