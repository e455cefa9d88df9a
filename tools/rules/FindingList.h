// What the checker asks of a list of findings: whether it holds a finding (a note is none) or
// an error, which of them a filter shows, and a finding of the checker's own about a whole
// file. Stateless; the lists are the caller's.
#ifndef KOLV_TOOLS_FINDING_LIST_H
#define KOLV_TOOLS_FINDING_LIST_H

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "FindingFilter.h"
#include "KOLVAdvMergeFinding.h"
#include "KOLVFindingKind.h"

class FindingList {
 public:
  using Findings = std::vector<KOLVAdvMergeFinding>;
  using Severity = KOLVAdvMergeFinding::Severity;

  static bool IsNote(const KOLVAdvMergeFinding& finding) {
    return finding.severity == Severity::kNote;
  }

  // Some finding that is not a note.
  static bool AnyFinding(const Findings& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const KOLVAdvMergeFinding& finding) { return !IsNote(finding); });
  }

  static bool AnyError(const Findings& findings) {
    return std::any_of(findings.begin(), findings.end(), [](const KOLVAdvMergeFinding& finding) {
      return finding.severity == Severity::kError;
    });
  }

  // Leaves out the findings that `filter` does not show.
  static void Filter(Findings& findings, const FindingFilter& filter) {
    findings.erase(
        std::remove_if(findings.begin(), findings.end(),
                       [&](const KOLVAdvMergeFinding& finding) { return !filter.Shows(finding); }),
        findings.end());
  }

  // A finding of `kind` about the file at `path` as a whole.
  static KOLVAdvMergeFinding AboutFile(const std::string& path, KOLVFindingKind kind,
                                       std::string message) {
    KOLVAdvMergeFinding finding = KOLVFindingOf(kind);
    finding.file = path;
    finding.message = std::move(message);
    return finding;
  }
};

#endif
