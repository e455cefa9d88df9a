// The checker's JSON output (--format json, --json): for each rules file one document with
// the switch's decision (when it was asked), the load, the rules by map, the trial on the
// models and the findings as objects (FindingJson), with the exit status that document alone
// gives; several files make an array of documents, none the switch's document alone. For an
// XmPlant.ini, one document of its scan. Written whole at the end to the stream it borrows.
#ifndef KOLV_TOOLS_JSON_DOCUMENT_H
#define KOLV_TOOLS_JSON_DOCUMENT_H

#include <ostream>
#include <string>
#include <vector>

#include "CheckFormatter.h"
#include "FindingJson.h"

class JsonDocument : public CheckFormatter {
 public:
  using Json = FindingJson::Json;

  JsonDocument(std::ostream& out, std::string version) : out_(out), version_(std::move(version)) {}

  void Begin(const SwitchCheck* switchCheck, bool mergingOff) override;
  void OnFile(const FileCheck& file, ExitStatus status) override;
  void End(ExitStatus status) override;
  void OnIni(const IniCheck& ini) override;

  // `document` as the checker prints JSON: indented by two, bytes that are not UTF-8 replaced.
  static void Print(std::ostream& out, const Json& document) {
    out << document.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
  }

 private:
  // A document of the switch (when asked) and of `file` (null: none).
  Json Document(const FileCheck* file, ExitStatus status) const;

  std::ostream& out_;
  const std::string version_;
  Json switch_;  // the switch's part, or null when no switch was asked
  Json switchFindings_ = Json::array();
  std::vector<Json> documents_;  // one a rules file, in order
};

#endif
