// Findings as a SARIF 2.1.0 log (the format code scanning in CI ingests): one run of the
// checker, a rule per code seen (with the documentation anchor that explains it) and a result
// per finding, located in its file by line and column, or by the environment variable it is
// about. As the checker's format, it collects the findings of a run (notes are no results) and
// writes the log at its end to the stream it borrows.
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

  SarifLog(std::ostream& out, std::string version) : out_(out), version_(std::move(version)) {}

  void End(ExitStatus status) override;

  // Adds a finding; notes are not results and are left out.
  void Add(const KOLVAdvMergeFinding& finding) override;
  // The log as one JSON document.
  Json Document() const;

  // A path as a URI reference: '\' as '/', every byte outside the unreserved characters and
  // '/' percent-encoded, and an absolute path as a file: URI.
  static std::string UriOf(const std::string& path);

 private:
  Json Result(const KOLVAdvMergeFinding& finding, std::size_t ruleIndex) const;
  std::size_t RuleIndex(const std::string& code);

  std::ostream& out_;
  std::string version_;
  std::vector<std::string> codes_;  // the rules, in the order first seen
  Json results_ = Json::array();
};

#endif
