/*
 * Measures the edit distance from a name to the candidates and keeps the closest that passes a
 * nearness test. Distance and shared prefix both fold case byte by byte; the exact-match test does
 * not. Nothing is kept between calls.
 */
#include "KOLVNearestName.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

char Folded(char c) {
  // A negative char passed to tolower would be undefined, hence the unsigned cast.
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::size_t CommonPrefix(std::string_view a, std::string_view b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && Folded(a[n]) == Folded(b[n])) {
    ++n;
  }
  return n;
}

bool NearEnough(std::string_view name, std::string_view known, std::size_t distance) {
  const std::size_t allowed = std::min(name.size(), known.size()) < 4 ? 1 : 2;
  if (distance <= allowed) {
    return true;
  }
  const std::size_t prefix = CommonPrefix(name, known);
  // "Component" against "ComponentClass" is five edits apart, but shares 9 characters, and 18 >= 9
  // passes.
  return prefix >= 4 && 2 * prefix >= std::min(name.size(), known.size());
}

}  // namespace

std::size_t KOLVEditDistance(std::string_view a, std::string_view b) {
  // Three rows of the classic table suffice: a swap looks two rows back.
  std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) {
    previous[j] = j;
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t substitution = Folded(a[i - 1]) == Folded(b[j - 1]) ? 0 : 1;
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + substitution});
      // "Nmae" against "Name" thus costs 1, not two substitutions.
      if (i > 1 && j > 1 && Folded(a[i - 1]) == Folded(b[j - 2]) &&
          Folded(a[i - 2]) == Folded(b[j - 1])) {
        current[j] = std::min(current[j], before[j - 2] + 1);
      }
    }
    // Afterwards previous holds the finished row, and current a stale one to overwrite.
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[b.size()];
}

const char* KOLVNearestName(std::string_view name, std::initializer_list<const char*> known) {
  // Every known name is short; a long text is no typo of one, and its table would cost time
  // in proportion to its length.
  if (name.size() > kNearestNameBytes) {
    return nullptr;
  }
  const char* nearest = nullptr;
  std::size_t best = 0;
  for (const char* candidate : known) {
    // Case counts here: "merge" against "Merge" goes on, at distance 0, and is suggested.
    if (name == candidate) {
      return nullptr;
    }
    const std::size_t distance = KOLVEditDistance(name, candidate);
    // The strict comparison keeps the earlier candidate on a tie.
    if (NearEnough(name, candidate, distance) && (nearest == nullptr || distance < best)) {
      nearest = candidate;
      best = distance;
    }
  }
  return nearest;
}
