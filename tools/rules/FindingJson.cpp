/*
 * Builds the JSON form of one finding, with null for an unknown position, an empty file name or an
 * empty code, so that those keys are present in every object.
 */
#include "FindingJson.h"

#include "FindingText.h"

FindingJson::Json FindingJson::Number(unsigned long value) {
  return value != 0 ? Json(value) : Json();
}

FindingJson::Json FindingJson::Of(const KOLVAdvMergeFinding& finding) {
  Json object = {{"file", finding.file.empty() ? Json() : Json(finding.file)},
                 {"line", Number(finding.line)},
                 {"column", Number(finding.column)},
                 {"severity", FindingText::SeverityName(finding.severity)},
                 {"code", finding.code.empty() ? Json() : Json(finding.code)},
                 {"message", finding.message}};
  // Unlike the other keys, this one is absent when empty.
  if (!finding.variable.empty()) {
    object["variable"] = finding.variable;
  }
  return object;
}
