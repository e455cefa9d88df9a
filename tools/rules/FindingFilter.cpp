/*
 * Decides whether a finding is shown, from a set of codes that Exclude builds up over repeated
 * calls, a least severity and the file's suppressions.
 */
#include "FindingFilter.h"

#include <sstream>

void FindingFilter::Exclude(const std::string& codes) {
  std::istringstream list(codes);
  for (std::string code; std::getline(list, code, ',');) {
    if (!code.empty()) {
      excluded_.insert(code);
    }
  }
}

bool FindingFilter::Shows(const KOLVAdvMergeFinding& finding) const {
  if (finding.severity == Severity::kNote) {
    return true;
  }
  // Needs the severities to be declared in rising order, warning before error.
  return finding.severity >= least_ && excluded_.count(finding.code) == 0 &&
         !suppressions_.Covers(finding);
}

std::optional<FindingFilter::Severity> FindingFilter::SeverityNamed(const std::string& name) {
  if (name == "error") {
    return Severity::kError;
  }
  if (name == "warning") {
    return Severity::kWarning;
  }
  return std::nullopt;
}
