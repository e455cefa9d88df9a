#include "FindingJson.h"

#include "FindingText.h"

namespace {

// `text`, or null when it is empty (not known).
void StringOrNull(JsonWriter& out, const std::string& text) {
  text.empty() ? out.Null() : out.String(text);
}

// The edits that remedy the finding, each where it begins in the file and what it replaces.
void Fix(JsonWriter& out, const std::vector<KOLVAdvMergeFinding::Edit>& fix) {
  out.BeginArray();
  for (const KOLVAdvMergeFinding::Edit& edit : fix) {
    out.BeginObject();
    out.Key("line").NumberOrNull(edit.line);
    out.Key("column").NumberOrNull(edit.column);
    out.Key("offset").Number(edit.offset);
    out.Key("length").Number(edit.length);
    out.Key("text").String(edit.text);
    out.EndObject();
  }
  out.EndArray();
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
  if (!finding.fix.empty()) {
    Fix(out.Key("fix"), finding.fix);
  }
  out.EndObject();
}
