/*
 * Checks that firing a warning posts exactly one event carrying the formatted message and writes
 * nothing to stdout or stderr. Each case holds a closure that the parameterized test runs while a
 * collector listens on the shared event bus; the test then inspects the collected clone. A
 * separate test clones an event directly, without the bus.
 */
#include "KOLVWarningEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CaseName.h"
#include "KOLCEventBus.h"
#include "KOLCEventListener.h"

namespace {

// Keeps a clone of every event posted while it lives (the posted events live on the
// poster's stack).
class EventCollector : public KOLCEventListener {
 public:
  // The bus is given this object's address, so the destructor has to unregister it before the
  // object goes away.
  EventCollector() { KOLCEventBus::GetEventBus().AddListener(this); }
  ~EventCollector() override { KOLCEventBus::GetEventBus().RemoveListener(this); }
  // The unique_ptr takes ownership of the clone.
  void HandleEvent(KOLCEvent& event) override { events_.emplace_back(event.Clone()); }

  std::vector<std::unique_ptr<KOLCEvent>> events_;
};

// Points at a string literal despite the non-const type, so nothing may write through it.
char* WarningName() {
  return const_cast<char*>("KOLVWarningEvent");
}

// The static keeps c_str() valid for the whole run; with its brackets the expected message is 5002
// characters.
const std::string& LongText() {
  static const std::string text(5000, 'w');
  return text;
}

struct FireCase {
  const char* name;
  // Deferred so that the event is posted only once the test's collector is listening.
  std::function<void()> fire;
  std::string message;
};

// GoogleTest calls this to show a failing case by name instead of dumping its bytes.
void PrintTo(const FireCase& c, std::ostream* os) {
  *os << c.name;
}

const FireCase kFireCases[] = {
    {"fixed text", [] { KOLVWarningEvent::Fire("Duplicate S3DType key ignored"); },
     "Duplicate S3DType key ignored"},
    {"string and number", [] { KOLVWarningEvent::Fire("%s %d", "rule", -17); }, "rule -17"},
    {"escaped percent", [] { KOLVWarningEvent::Fire("100%% merged"); }, "100% merged"},
    {"long argument is not cut", [] { KOLVWarningEvent::Fire("<%s>", LongText().c_str()); },
     "<" + LongText() + ">"},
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

class FirePostsOneWarning : public ::testing::TestWithParam<FireCase> {};

TEST_P(FirePostsOneWarning, FormattedAndPrintsNothing) {
  const FireCase& c = GetParam();
  EventCollector collector;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  c.fire();
  // Both captures end before the first ASSERT, which could return early and leave output
  // redirected.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // Must stop here on a wrong count, since front() on an empty vector is undefined.
  ASSERT_EQ(collector.events_.size(), 1u);
  KOLCEvent& event = *collector.events_.front();
  EXPECT_TRUE(event.IsA(WarningName()));
  const auto* warning = dynamic_cast<KOLVWarningEvent*>(&event);
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(warning->GetMessage().ToUTF8(), c.message);
}

INSTANTIATE_TEST_SUITE_P(KOLVWarningEventTest, FirePostsOneWarning, ::testing::ValuesIn(kFireCases),
                         kolv_test::CaseNameOfRow());

TEST(KOLVWarningEventTest, CloneKeepsClassNameAndMessage) {
  std::unique_ptr<KOLCEvent> clone;
  {
    // The original dies with this scope, so the checks below prove the clone doesn't depend on it.
    KOLVWarningEvent original(KOLVString(L"rules file has no rules"));
    clone.reset(original.Clone());
  }
  const auto* warning = dynamic_cast<KOLVWarningEvent*>(clone.get());
  ASSERT_NE(warning, nullptr);
  EXPECT_TRUE(clone->IsA(WarningName()));
  EXPECT_TRUE(warning->GetMessage() == KOLVString(L"rules file has no rules"));
}

}  // namespace
