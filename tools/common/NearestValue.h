// "Did you mean": of many values, the one nearest to a name that is none of them (a model's
// value to a rule's key that no item has, a finding's code to a misspelt one, an item's ID to
// one that no item has). The values are indexed once by length, and each candidate is compared with
// a distance bounded by the best so far, so that a trial's rules cost time in the values near each
// key's length and distance, not in every value for every rule. It keeps its own copy of the
// values.
#ifndef KOLV_TOOLS_NEAREST_VALUE_H
#define KOLV_TOOLS_NEAREST_VALUE_H

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class NearestValue {
 public:
  // The longest value compared: a longer one is no typo of a key, and comparing it would cost
  // time with its length.
  static constexpr std::size_t kLongestCompared = 80;

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  explicit NearestValue(const std::vector<std::string_view>& values);

  // The index of the value nearest to `key`, when one is near enough to be what was meant
  // (fewer edits than a third of the key's length, plus one), as KOLVEditDistance counts them:
  // of the nearest, the first. kNone when none is, and when the key is longer than
  // kLongestCompared.
  std::size_t Find(std::string_view key) const;
  // Like Find, but kNone also when another value is as near: for a suggestion that must be
  // the one the author meant (the fix of a value), never a guess between two.
  std::size_t FindOnly(std::string_view key) const;

  // Whether `value` is near enough to `key` for Find to offer it: a cheap test, without an
  // index, for keeping only the values worth offering.
  static bool Near(std::string_view key, std::string_view value);

  // KOLVEditDistance(a, b) when it is below `limit`, else `limit`; both at most
  // kLongestCompared long, and folded to lower case already.
  static std::size_t DistanceWithin(std::string_view a, std::string_view b, std::size_t limit);

 private:
  // How often the characters of a folded value fall into each of 32 classes (by their low
  // five bits): each edit changes the counts by at most one on either side, so the counts'
  // difference bounds the distance from below at the cost of 32 steps.
  using Counts = std::array<unsigned char, 32>;
  static Counts CountsOf(std::string_view folded);
  static std::size_t CountsApart(const Counts& a, const Counts& b);

  // The nearest value's index as Find gives it, and whether another value is as near.
  struct Found {
    std::size_t index = kNone;
    bool tied = false;
  };
  Found Search(std::string_view key) const;

  struct Entry {
    std::string folded;
    Counts counts;
    std::size_t index;  // in the values
  };
  std::vector<std::vector<Entry>> byLength_;  // index: the folded value's length
};

#endif
