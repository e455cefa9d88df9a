#include "FindingJson.h"

#include "FindingText.h"

namespace {

// `text`, or null when it is empty (not known).
void StringOrNull(JsonWriter& out, const std::string& text) {
  text.empty() ? out.Null() : out.String(text);
}

}  // namespace

void FindingJson::Write(JsonWriter& out, const KOLVAdvMergeFinding& finding) {
  out.BeginObject();
  StringOrNull(out.Key("file"), finding.file);
  out.Key("line").NumberOrNull(finding.line);
  out.Key("column").NumberOrNull(finding.column);
  out.Key("severity").String(FindingText::SeverityName(finding.severity));
  StringOrNull(out.Key("code"), finding.code);
  out.Key("message").String(finding.message);
  if (!finding.variable.empty()) {
    out.Key("variable").String(finding.variable);
  }
  out.EndObject();
}
