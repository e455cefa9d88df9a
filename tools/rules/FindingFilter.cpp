/*
 * Decides which findings are shown and checks codes against the table of kinds. CodesOf splits a
 * comma-separated list, and Exclude adds its codes to the set that Shows consults beside the least
 * severity and the suppressions. UnknownCode looks codes up in an index built on first use and
 * shared by later calls.
 */
#include "FindingFilter.h"

#include <sstream>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "KOLVFindingKind.h"
#include "KOLVFindingMessage.h"
#include "NearestValue.h"

namespace {

// The codes of every kind, in the table's order, looked up by hash (a file may name codes in
// thousands of comments), and their index for "did you mean".
struct KnownCodes {
  std::vector<std::string_view> codes;
  std::unordered_set<std::string_view> set;
  NearestValue nearest;

  static const KnownCodes& Get() {
    static const KnownCodes known(Codes());
    return known;
  }

 private:
  // Members initialise in declaration order, so codes must stay declared first: set and nearest
  // are built from it.
  explicit KnownCodes(std::vector<std::string_view> all)
      : codes(std::move(all)), set(codes.begin(), codes.end()), nearest(codes) {}
  static std::vector<std::string_view> Codes() {
    std::vector<std::string_view> all;
    for (const KOLVFindingKindRow& row : kKOLVFindingKinds) {
      all.emplace_back(row.code);
    }
    return all;
  }
};

}  // namespace

void FindingFilter::Exclude(const std::string& codes) {
  for (std::string& code : CodesOf(codes)) {
    excluded_.insert(std::move(code));
  }
}

bool FindingFilter::Shows(const KOLVAdvMergeFinding& finding) const {
  // Returns before the other tests, so neither an excluded code nor a suppression hides a note.
  if (finding.severity == Severity::kNote) {
    return true;
  }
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

std::vector<std::string> FindingFilter::CodesOf(const std::string& codes) {
  std::vector<std::string> list;
  std::istringstream in(codes);
  // Doubled or trailing commas add nothing: "a,,b," gives "a" and "b". Spaces are kept, so "a, b"
  // gives "a" and " b".
  for (std::string code; std::getline(in, code, ',');) {
    if (!code.empty()) {
      list.push_back(std::move(code));
    }
  }
  return list;
}

std::optional<KOLVAdvMergeFinding> FindingFilter::UnknownCode(const std::string& code) {
  const KnownCodes& known = KnownCodes::Get();
  if (known.set.count(code) != 0) {
    return std::nullopt;
  }
  const std::size_t nearest = known.nearest.Find(code);
  // The index is a position in codes, the list nearest was built from; kNone leaves the suggestion
  // empty.
  const std::string_view suggested = nearest != NearestValue::kNone ? known.codes[nearest] : "";
  return KOLVFindingOf<KOLVFindingKind::kUnknownCode>(kolv_slot::kWritten = code,
                                                      kolv_slot::kNearest = suggested);
}
