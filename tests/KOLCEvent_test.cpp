#include "KOLCEvent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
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

class UnnamedEvent : public KOLVObjectInfoEvent {
 public:
  KOLCEvent* Clone() const override { return new UnnamedEvent(*this); }
};

// `text` in a heap block of exactly its length plus terminator, so that the address
// sanitizer catches a comparison that reads past the end.
std::unique_ptr<char[]> ExactCopy(const std::string& text) {
  std::unique_ptr<char[]> block(new char[text.size() + 1]);
  std::memcpy(block.get(), text.c_str(), text.size() + 1);
  return block;
}

TEST(KOLCEventTest, IsAMatchesExactlyTheEventName) {
  struct Case {
    std::string name;
    bool matches;
  };
  const Case kCases[] = {
      {kCreatedName, true},
      {"KOLVSourceCreated", false},                   // a prefix
      {"KOLVSourceCreatedObjectInfoEventX", false},   // longer
      {"KOLVSourceCreatedObjectInfoEven", false},     // one short
      {"KOLVSourceCreatedObjectInfoEvenT", false},    // last character differs
      {"kolvsourcecreatedobjectinfoevent", false},    // case matters
      {"XOLVSourceCreatedObjectInfoEvent", false},    // first character differs
      {"KOLVSourceDiscardedObjectInfoEvent", false},  // a sibling's name
      {"", false},
  };
  CreatedEvent event;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<char[]> name = ExactCopy(c.name);
    EXPECT_EQ(event.IsA(name.get()), c.matches);
    EXPECT_EQ(std::string(name.get()), c.name) << "IsA wrote through its argument";
  }
  EXPECT_FALSE(event.IsA(nullptr));
  EXPECT_TRUE(event.IsA(const_cast<char*>(kCreatedName))) << "the literal itself";
}

TEST(KOLCEventTest, UnnamedEventMatchesNoName) {
  UnnamedEvent event;
  EXPECT_FALSE(event.IsA(const_cast<char*>(kCreatedName)));
  EXPECT_FALSE(event.IsA(nullptr));
  EXPECT_STREQ(event.GetEventName(), "");
  event.SetEventName(kCreatedName);
  EXPECT_TRUE(event.IsA(const_cast<char*>(kCreatedName)));
}

TEST(KOLCEventTest, CloneKeepsClassAndName) {
  CreatedEvent event;
  const std::unique_ptr<KOLCEvent> clone(event.Clone());
  ASSERT_NE(dynamic_cast<CreatedEvent*>(clone.get()), nullptr);
  EXPECT_TRUE(clone->IsA(const_cast<char*>(kCreatedName)));
  EXPECT_FALSE(clone->IsTimed());
}

}  // namespace
