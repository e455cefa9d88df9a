#include "KOLVWarningEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KOLCEventBus.h"
#include "KOLCEventListener.h"

namespace {

// Keeps a clone of every event posted while it lives (the posted events live on the
// poster's stack).
class EventCollector : public KOLCEventListener {
 public:
  EventCollector() { KOLCEventBus::GetEventBus().AddListener(this); }
  ~EventCollector() override { KOLCEventBus::GetEventBus().RemoveListener(this); }
  void HandleEvent(KOLCEvent& event) override { events_.emplace_back(event.Clone()); }

  std::vector<std::unique_ptr<KOLCEvent>> events_;
};

char* WarningName() {
  return const_cast<char*>("KOLVWarningEvent");
}

TEST(KOLVWarningEventTest, FirePostsOneFormattedWarningAndPrintsNothing) {
  const std::string longText(5000, 'w');
  struct Case {
    const char* what;
    std::function<void()> fire;
    std::string message;
  };
  const Case kCases[] = {
      {"fixed text", [] { KOLVWarningEvent::Fire("Duplicate S3DType key ignored"); },
       "Duplicate S3DType key ignored"},
      {"string and number", [] { KOLVWarningEvent::Fire("%s %d", "rule", -17); }, "rule -17"},
      {"escaped percent", [] { KOLVWarningEvent::Fire("100%% merged"); }, "100% merged"},
      {"long argument is not cut", [&] { KOLVWarningEvent::Fire("<%s>", longText.c_str()); },
       "<" + longText + ">"},
      {"UTF-8 argument", [] { KOLVWarningEvent::Fire("%s", "\xC3\xA9t\xC3\xA9"); },
       "\xC3\xA9t\xC3\xA9"},
      {"malformed UTF-8 argument", [] { KOLVWarningEvent::Fire("key %s", "\xC3"); },
       "key \xEF\xBF\xBD"},
      {"empty format", [] { KOLVWarningEvent::Fire("%s", ""); }, ""},
      {"null format",
       [] {
         const char* volatile format = nullptr;  // hidden from the format check
         KOLVWarningEvent::Fire(format);
       },
       ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EventCollector collector;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    c.fire();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    ASSERT_EQ(collector.events_.size(), 1u);
    KOLCEvent& event = *collector.events_.front();
    EXPECT_TRUE(event.IsA(WarningName()));
    const auto* warning = dynamic_cast<KOLVWarningEvent*>(&event);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->GetMessage().ToUTF8(), c.message);
  }
}

TEST(KOLVWarningEventTest, CloneKeepsClassNameAndMessage) {
  std::unique_ptr<KOLCEvent> clone;
  {
    KOLVWarningEvent original(KOLVString(L"rules file has no rules"));
    clone.reset(original.Clone());
  }
  const auto* warning = dynamic_cast<KOLVWarningEvent*>(clone.get());
  ASSERT_NE(warning, nullptr);
  EXPECT_TRUE(clone->IsA(WarningName()));
  EXPECT_TRUE(warning->GetMessage() == KOLVString(L"rules file has no rules"));
}

}  // namespace
