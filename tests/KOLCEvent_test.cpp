/*
 * Tests how events carry a name and are recognised by it. Two small classes derived from
 * KOLVObjectInfoEvent stand for an event that names itself in its constructor and one that does
 * not. IsA is tried with equal, similar, empty and null names, mostly as separate copies of the
 * text, so that a match has to come from the characters. A last test checks that a clone keeps
 * both class and name.
 */
#include "KOLCEvent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "KOLVObjectInfoEvent.h"

namespace {

const char kCreatedName[] = "KOLVSourceCreatedObjectInfoEvent";

// An event of the kind the translator fires: derived from KOLVObjectInfoEvent and copied
// through its protected copy constructor.
class CreatedEvent : public KOLVObjectInfoEvent {
 public:
  CreatedEvent() { SetEventName(kCreatedName); }
  KOLCEvent* Clone() const override { return new CreatedEvent(*this); }
};

// Sets no name, so it shows the state the base classes leave behind.
class UnnamedEvent : public KOLVObjectInfoEvent {
 public:
  KOLCEvent* Clone() const override { return new UnnamedEvent(*this); }
};

// `text` in a heap block of exactly its length plus terminator, so that the address
// sanitizer catches a comparison that reads past the end.
std::unique_ptr<char[]> ExactCopy(const std::string& text) {
  // The extra byte holds the terminator, which c_str() supplies for the copy below.
  std::unique_ptr<char[]> block(new char[text.size() + 1]);
  std::memcpy(block.get(), text.c_str(), text.size() + 1);
  return block;
}

struct NameCase {
  const char* what;
  std::string name;
  bool matches;
};

void PrintTo(const NameCase& c, std::ostream* os) {
  *os << '"' << c.name << '"';
}

class IsATest : public ::testing::TestWithParam<NameCase> {};

TEST_P(IsATest, MatchesExactlyTheEventName) {
  const NameCase& c = GetParam();
  CreatedEvent event;
  // The copy has a different address from the event's own name, so comparing pointers alone would
  // fail the "same" row.
  const std::unique_ptr<char[]> name = ExactCopy(c.name);
  EXPECT_EQ(event.IsA(name.get()), c.matches);
  // The parameter of IsA is a non-const char*, so the type alone does not rule out a write.
  EXPECT_EQ(std::string(name.get()), c.name) << "IsA wrote through its argument";
}

// The event name has 32 characters. "one_short" has 31 and would match if the comparison stopped
// at the argument's end; "longer" has 33 and would match if it stopped at the event name's end.
// The row labels become test names, in which GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    KOLCEventTest, IsATest,
    ::testing::Values(NameCase{"same", kCreatedName, true},
                      NameCase{"prefix", "KOLVSourceCreated", false},
                      NameCase{"longer", "KOLVSourceCreatedObjectInfoEventX", false},
                      NameCase{"one_short", "KOLVSourceCreatedObjectInfoEven", false},
                      NameCase{"last_differs", "KOLVSourceCreatedObjectInfoEvenT", false},
                      NameCase{"case_matters", "kolvsourcecreatedobjectinfoevent", false},
                      NameCase{"first_differs", "XOLVSourceCreatedObjectInfoEvent", false},
                      NameCase{"sibling", "KOLVSourceDiscardedObjectInfoEvent", false},
                      NameCase{"empty", "", false}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.what); });

TEST(KOLCEventTest, IsAMatchesNoNullNameAndTheLiteralItself) {
  CreatedEvent event;
  EXPECT_FALSE(event.IsA(nullptr));
  // Passes the same pointer that the constructor gave to SetEventName.
  EXPECT_TRUE(event.IsA(const_cast<char*>(kCreatedName))) << "the literal itself";
}

TEST(KOLCEventTest, UnnamedEventMatchesNoName) {
  UnnamedEvent event;
  EXPECT_FALSE(event.IsA(const_cast<char*>(kCreatedName)));
  // A null argument does not match even an event without a name.
  EXPECT_FALSE(event.IsA(nullptr));
  EXPECT_STREQ(event.GetEventName(), "");
  // A name can be given after construction and takes effect at once.
  event.SetEventName(kCreatedName);
  EXPECT_TRUE(event.IsA(const_cast<char*>(kCreatedName)));
}

TEST(KOLCEventTest, CloneKeepsClassAndName) {
  CreatedEvent event;
  const std::unique_ptr<KOLCEvent> clone(event.Clone());
  // The cast fails if Clone returned an object of a base class, and ASSERT ends the test there.
  ASSERT_NE(dynamic_cast<CreatedEvent*>(clone.get()), nullptr);
  EXPECT_TRUE(clone->IsA(const_cast<char*>(kCreatedName)));
  EXPECT_FALSE(clone->IsTimed());
}

}  // namespace
