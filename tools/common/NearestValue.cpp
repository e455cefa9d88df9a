/*
 * Finds the value with the fewest edits to a key, ignoring case. The constructor files each folded
 * value under its length; Search visits only the lengths within reach, passes over entries whose
 * character counts differ too much, and runs the bounded table of DistanceWithin on the rest. Find
 * and FindOnly differ only in what they make of a tie, and Near applies the same allowance to a
 * single pair without the index.
 */
#include "NearestValue.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace {

std::string Folded(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    // std::tolower is undefined for a negative char, hence the cast.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return folded;
}

std::size_t Apart(std::size_t a, std::size_t b) {
  return a > b ? a - b : b - a;
}

}  // namespace

NearestValue::NearestValue(const std::vector<std::string_view>& values)
    : byLength_(kLongestCompared + 1) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Longer values get no entry, so each entry carries its own index.
    if (values[i].size() <= kLongestCompared) {
      std::string folded = Folded(values[i]);
      const Counts counts = CountsOf(folded);
      byLength_[values[i].size()].push_back({std::move(folded), counts, i});
    }
  }
}

std::size_t NearestValue::Find(std::string_view key) const {
  return Search(key).index;
}

std::size_t NearestValue::FindOnly(std::string_view key) const {
  const Found found = Search(key);
  // Values that differ only in case tie as well, and so give kNone.
  return found.tied ? kNone : found.index;
}

NearestValue::Found NearestValue::Search(std::string_view key) const {
  if (key.size() > kLongestCompared) {
    return {};
  }
  const std::string folded = Folded(key);
  const Counts counts = CountsOf(folded);
  // For 7 characters this is 3, so 2 edits pass; for 2 characters it is 1, so only case may
  // differ.
  const std::size_t allowed = key.size() / 3 + 1;  // a typo changes a few characters, not a third
  const Entry* nearest = nullptr;
  bool tied = false;
  std::size_t distance = allowed;
  // A key of 7 looks at lengths 5 to 9; the test keeps an empty key from wrapping below zero.
  const std::size_t from = key.size() >= allowed ? key.size() - allowed + 1 : 0;
  const std::size_t to = std::min(kLongestCompared, key.size() + allowed - 1);
  for (std::size_t length = from; length <= to; ++length) {
    for (const Entry& entry : byLength_[length]) {
      // A tie with the nearest so far needs its distance too: the earlier value wins it.
      const std::size_t limit = nearest != nullptr ? distance + 1 : allowed;
      if (Apart(length, key.size()) >= limit || CountsApart(counts, entry.counts) >= limit) {
        continue;
      }
      const std::size_t found = DistanceWithin(folded, entry.folded, limit);
      if (found >= limit) {
        continue;
      }
      tied = nearest != nullptr && found == distance;
      // Entries come by length, not by index, so an equal distance must compare the indices.
      if (nearest == nullptr || found < distance || entry.index < nearest->index) {
        nearest = &entry;
        distance = found;
      }
    }
  }
  return nearest != nullptr ? Found{nearest->index, tied} : Found{};
}

bool NearestValue::Near(std::string_view key, std::string_view value) {
  const std::size_t allowed = key.size() / 3 + 1;
  // Tested before folding, because the arrays hold no more than kLongestCompared characters.
  if (key.size() > kLongestCompared || value.size() > kLongestCompared ||
      Apart(key.size(), value.size()) >= allowed) {
    return false;
  }
  // Folded on the stack: this runs once an item while a selector has no match.
  std::array<char, kLongestCompared> folded[2];
  const auto fold = [](std::string_view text, std::array<char, kLongestCompared>& into) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      into[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    }
    return std::string_view(into.data(), text.size());
  };
  return DistanceWithin(fold(key, folded[0]), fold(value, folded[1]), allowed) < allowed;
}

NearestValue::Counts NearestValue::CountsOf(std::string_view folded) {
  Counts counts{};
  for (const char c : folded) {
    // Classes may be shared ('1' and 'q' both fall into 17), which can only lower the bound. A
    // count of at most 80 fits the byte.
    ++counts[static_cast<unsigned char>(c) & 31];
  }
  return counts;
}

std::size_t NearestValue::CountsApart(const Counts& a, const Counts& b) {
  std::size_t more = 0;
  std::size_t fewer = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] > b[i]) {
      more += a[i] - b[i];
    } else {
      fewer += b[i] - a[i];
    }
  }
  // One substitution can settle a surplus and a lack at once, so the larger sum counts, not both:
  // "cat" and "cut" give 1.
  return std::max(more, fewer);
}

// The classic table with swaps of neighbours, three rows of it, only within `limit` of its
// diagonal: a cell farther off is at least its distance from the diagonal. A row whose every
// cell reaches the limit ends the count.
std::size_t NearestValue::DistanceWithin(std::string_view a, std::string_view b,
                                         std::size_t limit) {
  if (Apart(a.size(), b.size()) >= limit) {
    return limit;
  }
  using Row = std::array<std::size_t, kLongestCompared + 1>;
  Row rows[3];
  Row* before = &rows[0];
  Row* previous = &rows[1];
  Row* current = &rows[2];
  for (std::size_t j = 0; j <= b.size(); ++j) {
    (*previous)[j] = std::min(j, limit);
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    const std::size_t low = i >= limit ? i - limit + 1 : 1;
    const std::size_t high = std::min(b.size(), i + limit - 1);
    (*current)[low - 1] = low == 1 ? std::min(i, limit) : limit;
    // The next row reaches one cell farther right and reads this one, which would otherwise be
    // stale or unset.
    if (high < b.size()) {
      (*current)[high + 1] = limit;
    }
    std::size_t least = (*current)[low - 1];
    for (std::size_t j = low; j <= high; ++j) {
      const std::size_t substitution = a[i - 1] == b[j - 1] ? 0 : 1;
      std::size_t cell =
          std::min({(*previous)[j] + 1, (*current)[j - 1] + 1, (*previous)[j - 1] + substitution});
      // Swapped neighbours cost 1, not 2: "ab" to "ba".
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        cell = std::min(cell, (*before)[j - 2] + 1);
      }
      (*current)[j] = std::min(cell, limit);
      least = std::min(least, (*current)[j]);
    }
    // Later rows only add to this one or, by a swap, to the one before, whose least is at least
    // limit - 1.
    if (least >= limit) {
      return limit;
    }
    // The two swaps rotate the rows: the oldest becomes the next to overwrite, and the finished
    // one ends up in previous.
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return std::min((*previous)[b.size()], limit);
}
