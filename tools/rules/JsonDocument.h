// The checker's JSON output (--format json, --json): for each rules file one document with
// the switch's decision (when it was asked), the load, the rules by map, the trial on the
// models and the findings as objects (FindingJson), with the exit status that document alone
// gives; several files make an array of documents, none the switch's document alone. For an
// XmPlant.ini, one document of its scan. Each document is written as text when its file is
// told (no tree of it is built) and kept until the end, when the stream it borrows gets them.
#ifndef KOLV_TOOLS_JSON_DOCUMENT_H
#define KOLV_TOOLS_JSON_DOCUMENT_H

#include <optional>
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
  // The text of a document of the switch (when asked) and of `file` (null: none).
  std::string Document(const FileCheck* file, ExitStatus status) const;

  std::ostream& out_;
  const std::string version_;
  std::optional<SwitchCheck> switch_;   // a copy of the switch's decision, when it was asked
  std::vector<std::string> documents_;  // one a rules file, in order, as printed alone
};

#endif
