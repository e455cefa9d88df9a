// The four information events that a host posts about its translation.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "CaseName.h"
#include "KOLCEventBus.h"
#include "KOLCEventListener.h"
#include "KOLVSourceFileExtensionInfoEvent.h"
#include "KOLVSourceFilePathInfoEvent.h"
#include "KOLVTranslationOptionInfoEvent.h"
#include "KOLVTranslationTypeInfoEvent.h"
#include "TestText.h"

namespace {

using kolv_test::Utf8;

// One event class for the parameterised tests below. They treat the events only as KOLCEvent, so
// what differs between the classes sits in the row's two functions.
struct InfoEventCase {
  const char* name;
  const char* declaredName;  // the host header's constant for the name
  // Builds a new event on each call and hands over ownership, so a test may destroy one event
  // while it still checks its clone.
  std::function<std::unique_ptr<KOLCEvent>()> make;
  // Reads the payload through the event's own accessor; fails when the class is wrong.
  std::function<void(KOLCEvent&)> expectPayload;
};

const InfoEventCase kInfoEvents[] = {
    {"KOLVTranslationOptionInfoEvent", kolv_host::kTranslationOptionInfoEventName,
     [] {
       // The last letter takes two bytes in UTF-8, so a conversion that treats bytes as characters
       // would show in the payload.
       return std::make_unique<KOLVTranslationOptionInfoEvent>(Utf8("MergeMode"),
                                                               Utf8("Advanced \xC3\xA9"));
     },
     [](KOLCEvent& event) {
       auto* info = dynamic_cast<KOLVTranslationOptionInfoEvent*>(&event);
       // A failed ASSERT returns from this lambda only: it keeps the null pointer from being used
       // below, while the calling test goes on.
       ASSERT_NE(info, nullptr);
       // Both strings start with other text, so an accessor that leaves an output unwritten fails
       // the checks.
       KOLVString option(L"stale"), value(L"stale");
       info->GetOptionAndValue(option, value);
       EXPECT_EQ(option.ToUTF8(), "MergeMode");
       EXPECT_EQ(value.ToUTF8(), "Advanced \xC3\xA9");
     }},
    {"KOLVSourceFileExtensionInfoEvent", kolv_host::kSourceFileExtensionInfoEventName,
     [] { return std::make_unique<KOLVSourceFileExtensionInfoEvent>(Utf8(".xml")); },
     [](KOLCEvent& event) {
       auto* info = dynamic_cast<KOLVSourceFileExtensionInfoEvent*>(&event);
       ASSERT_NE(info, nullptr);
       EXPECT_EQ(info->GetFileExtension().ToUTF8(), ".xml");
     }},
    {"KOLVTranslationTypeInfoEvent", kolv_host::kTranslationTypeInfoEventName,
     [] { return std::make_unique<KOLVTranslationTypeInfoEvent>(Utf8("XMpLant to product")); },
     [](KOLCEvent& event) {
       auto* info = dynamic_cast<KOLVTranslationTypeInfoEvent*>(&event);
       ASSERT_NE(info, nullptr);
       EXPECT_EQ(info->GetTranslationType().ToUTF8(), "XMpLant to product");
     }},
    {"KOLVSourceFilePathInfoEvent", kolv_host::kSourceFilePathInfoEventName,
     [] {
       return std::make_unique<KOLVSourceFilePathInfoEvent>(
           KOLVFilePath(Utf8("models/plant \xE2\x82\xAC.xml")));
     },
     [](KOLCEvent& event) {
       auto* info = dynamic_cast<KOLVSourceFilePathInfoEvent*>(&event);
       ASSERT_NE(info, nullptr);
       EXPECT_EQ(info->GetSourceFilePath().GetPath().ToUTF8(), "models/plant \xE2\x82\xAC.xml");
     }},
};

void PrintTo(const InfoEventCase& c, std::ostream* os) {
  *os << c.name;
}

class InfoEventTest : public ::testing::TestWithParam<InfoEventCase> {};

// The name has to agree in three places: the host header's constant, GetEventName and IsA. The
// loop then makes sure that IsA rejects the names of the other rows.
TEST_P(InfoEventTest, CarriesItsNameAndPayload) {
  const InfoEventCase& c = GetParam();
  EXPECT_STREQ(c.declaredName, c.name);
  const std::unique_ptr<KOLCEvent> event = c.make();
  EXPECT_STREQ(event->GetEventName(), c.name);
  EXPECT_TRUE(event->IsA(const_cast<char*>(c.name)));
  c.expectPayload(*event);
  for (const InfoEventCase& other : kInfoEvents) {
    // The std::string on the left makes this a comparison of characters; two const char* operands
    // would compare addresses.
    if (std::string(other.name) != c.name) {
      EXPECT_FALSE(event->IsA(const_cast<char*>(other.name))) << other.name;
    }
  }
}

TEST_P(InfoEventTest, CloneKeepsClassNameAndPayloadAndOutlivesTheOriginal) {
  const InfoEventCase& c = GetParam();
  // The unique_ptr takes ownership of the raw pointer from Clone. The temporary original is
  // destroyed at the end of this statement, so the checks below read only what the clone holds
  // itself.
  std::unique_ptr<KOLCEvent> clone(c.make()->Clone());  // the original dies here
  EXPECT_TRUE(clone->IsA(const_cast<char*>(c.name)));
  c.expectPayload(*clone);
}

// What a host does: post the events on the bus, where a listener reads them by name.
class PayloadChecker : public KOLCEventListener {
 public:
  explicit PayloadChecker(const InfoEventCase& expected) : expected_(expected) {}
  void HandleEvent(KOLCEvent& event) override {
    // Counted because the checks in this method cannot fail if it is not called at all; the test
    // compares the count afterwards.
    ++seen_;
    EXPECT_TRUE(event.IsA(const_cast<char*>(expected_.name)));
    expected_.expectPayload(event);
  }
  int seen_ = 0;

 private:
  // Held by reference, so the row must outlive the checker.
  const InfoEventCase& expected_;
};

TEST_P(InfoEventTest, PostedEventReachesListenersWithItsPayload) {
  const InfoEventCase& c = GetParam();
  PayloadChecker checker(c);
  // The bus is reached through a static accessor, while the checker lives on this test's stack. It
  // has to be removed before the test returns, or the bus would keep a pointer to a dead object.
  KOLCEventBus& bus = KOLCEventBus::GetEventBus();
  ASSERT_TRUE(bus.AddListener(&checker));
  // The temporary event lives until PostEvent returns. The count is read right afterwards, so
  // delivery has to happen within the call.
  bus.PostEvent(*c.make());
  EXPECT_TRUE(bus.RemoveListener(&checker));
  EXPECT_EQ(checker.seen_, 1);
}

INSTANTIATE_TEST_SUITE_P(KOLVInfoEventsTest, InfoEventTest, ::testing::ValuesIn(kInfoEvents),
                         [](const ::testing::TestParamInfo<InfoEventCase>& info) {
                           return kolv_test::EventRowName(info.param.name);
                         });

}  // namespace
