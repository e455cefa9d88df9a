// Findings as a SARIF 2.1.0 log (the format code scanning in CI ingests): one run of the
// checker, with the tool's and each code's description as its consumers read them (from the
// table of kinds, each with the documentation anchor that explains it), a result per finding
// about a file, located in it by line and column (with the edits that fix it, where it
// carries them), and a notification of the invocation per finding about an environment
// variable (no artifact holds it). As the checker's format, it collects the findings of a run
// (notes are neither) and writes the log at its end to the stream it borrows.
#ifndef KOLV_TOOLS_SARIF_LOG_H
#define KOLV_TOOLS_SARIF_LOG_H

#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FindingsFormatter.h"
#include "KOLVAdvMergeFinding.h"

class SarifLog : public FindingsFormatter {
 public:
  using Json = nlohmann::ordered_json;

  // Where the installed docs are, as a URI: the tool's and every code's documentation.
  static constexpr const char* kDocsUri = "file:///usr/share/doc/KOLVXMpLantUtils/";

  SarifLog(std::ostream& out, std::string version) : out_(out), version_(std::move(version)) {}

  void End(ExitStatus status) override;

  // Adds a finding; notes are not results and are left out.
  void Add(const KOLVAdvMergeFinding& finding) override;
  // The log as one JSON document, for a run that exits with `status`.
  Json Document(ExitStatus status) const;

  // A path as a URI reference: '\' as '/', every byte outside the unreserved characters and
  // '/' percent-encoded, and an absolute path as a file: URI.
  static std::string UriOf(const std::string& path);

 private:
  // The codes of one kind of record (results, notifications) in the order first seen.
  struct Codes {
    std::vector<std::string> seen;

    std::size_t IndexOf(const std::string& code);
    Json Descriptors() const;
  };

  static Json Result(const KOLVAdvMergeFinding& finding, std::size_t ruleIndex);
  static Json Fix(const KOLVAdvMergeFinding& finding);
  static Json Notification(const KOLVAdvMergeFinding& finding, std::size_t descriptorIndex);

  std::ostream& out_;
  std::string version_;
  Codes rules_, notificationKinds_;
  Json results_ = Json::array();
  Json notifications_ = Json::array();
};

#endif
