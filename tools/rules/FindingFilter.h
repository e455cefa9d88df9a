// Which findings the checker shows: not those of an excluded code, not those below the
// chosen severity, not those the rules file suppresses in its own comments. Notes (the steps
// of a decision) are always shown. Built from the command line and the folder's config file;
// borrows nothing. Its static part reads the lists of codes that these give, and names a code
// that no kind of finding has.
#ifndef KOLV_TOOLS_FINDING_FILTER_H
#define KOLV_TOOLS_FINDING_FILTER_H

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "KOLVAdvMergeFinding.h"
#include "Suppressions.h"

class FindingFilter {
 public:
  using Severity = KOLVAdvMergeFinding::Severity;

  void Exclude(const std::string& codes);  // a code, or several separated by commas
  void SetLeast(Severity least) { least_ = least; }
  void SetSuppressions(Suppressions suppressions) { suppressions_ = std::move(suppressions); }

  bool Shows(const KOLVAdvMergeFinding& finding) const;

  // "error" or "warning" as a severity; nullopt for any other word.
  static std::optional<Severity> SeverityNamed(const std::string& name);

  // The codes of `codes`, separated by commas, the empty ones left out.
  static std::vector<std::string> CodesOf(const std::string& codes);
  // Null when `code` is the code of a kind of finding; else an unknown-code finding, with the
  // nearest code as "did you mean", and no place yet.
  static std::optional<KOLVAdvMergeFinding> UnknownCode(const std::string& code);

 private:
  std::set<std::string> excluded_;
  Severity least_ = Severity::kWarning;
  Suppressions suppressions_;
};

#endif
