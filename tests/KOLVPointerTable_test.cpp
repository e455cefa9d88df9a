// The report's table of values by pointer: each key is found at the place its Add returned,
// with its value, however the look-ups move (near the place last found, far from it, back to
// where a walk began), before its index is built, after, and while more keys are added and the
// index grows; a key never added is not found.
#include "KOLVPointerTable.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CaseName.h"

namespace {

using Table = KOLVPointerTable<int, int>;

// Keys added in two rounds: the second after the first was looked up, so that it goes into an
// index built already, and makes it grow.
constexpr std::size_t kFirstRound = 700;
constexpr std::size_t kKeys = 3000;

// The order in which the keys are looked up, given the number of keys added so far.
using Order = std::vector<std::size_t> (*)(std::size_t count);

struct OrderCase {
  const char* name;
  Order order;
};
void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << c.name;
}

class PointerTable : public ::testing::TestWithParam<OrderCase> {
 protected:
  // Adds keys [from, to), each with its number as its value.
  void Add(std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      EXPECT_EQ(table_.Add(&keys_[i], static_cast<int>(i)), i);
    }
  }

  // Looks up every key added so far in the case's order, and keys never added.
  void ExpectAllFound(std::size_t count) {
    for (std::size_t i : GetParam().order(count)) {
      SCOPED_TRACE(i);
      const std::uint32_t place = table_.Find(&keys_[i]);
      ASSERT_EQ(place, i);
      EXPECT_EQ(table_.KeyAt(place), &keys_[i]);
      EXPECT_EQ(table_.At(place), static_cast<int>(i));
    }
    for (const int& stranger : strangers_) {
      EXPECT_EQ(table_.Find(&stranger), Table::kNone);
    }
  }

  std::vector<int> keys_ = std::vector<int>(kKeys);
  std::vector<int> strangers_ = std::vector<int>(16);
  Table table_;
};

TEST_P(PointerTable, FindsEveryKeyAtItsPlace) {
  EXPECT_EQ(table_.Find(&keys_[0]), Table::kNone);
  Add(0, kFirstRound);
  ExpectAllFound(kFirstRound);
  Add(kFirstRound, kKeys);
  ExpectAllFound(kKeys);
  EXPECT_EQ(table_.Size(), kKeys);
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, PointerTable,
    ::testing::Values(
        OrderCase{"forward",
                  [](std::size_t count) {
                    std::vector<std::size_t> order;
                    for (std::size_t i = 0; i < count; ++i) {
                      order.push_back(i);
                    }
                    return order;
                  }},
        OrderCase{"backward",
                  [](std::size_t count) {
                    std::vector<std::size_t> order;
                    for (std::size_t i = count; i-- > 0;) {
                      order.push_back(i);
                    }
                    return order;
                  }},
        // As the grammar reads a Merge: a few places on, then back to the first of them.
        OrderCase{"steps and returns",
                  [](std::size_t count) {
                    std::vector<std::size_t> order;
                    for (std::size_t start = 0; start < count; start += 5) {
                      for (std::size_t i = start; i < start + 5 && i < count; ++i) {
                        order.push_back(i);
                      }
                      order.push_back(start);
                    }
                    return order;
                  }},
        OrderCase{"scattered",
                  [](std::size_t count) {
                    std::vector<std::size_t> order;
                    for (std::size_t i = 0; i < count; ++i) {
                      order.push_back(i * 7919 % count);
                    }
                    return order;
                  }}),
    kolv_test::CaseNameOfRow());

}  // namespace
