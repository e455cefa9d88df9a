// The nine statistics events: what Fire posts (exactly one event, its name, its payload), the
// accessors of directly built events, Clone, and that no event answers to another's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "CaseName.h"
#include "KOLCEvent.h"
#include "KOLCEventBus.h"
#include "KOLCEventListener.h"
#include "KOLVFailureInfoEvent.h"
#include "KOLVOutputStream.h"
#include "KOLVSourceCreatedObjectInfoEvent.h"
#include "KOLVSourceDiscardedObjectInfoEvent.h"
#include "KOLVSourceRealObjectInfoEvent.h"
#include "KOLVString.h"
#include "KOLVTargetGeometryObjectInfoEvent.h"
#include "KOLVTargetProductInfoEvent.h"
#include "KOLVTargetProductInstanceInfoEvent.h"
#include "KOLVTranslationTimeEndEvent.h"
#include "KOLVTranslationTimeStartEvent.h"

namespace {

// The order is a contract. OneOfEach builds its events in this order and EachEventTest takes one
// index for both, so a name inserted here needs its event at the same place there. The FireTest
// rows also pick names by fixed index, such as kNames[2] for the discarded event.
const char* const kNames[] = {
    "KOLVSourceCreatedObjectInfoEvent",
    "KOLVSourceRealObjectInfoEvent",
    "KOLVSourceDiscardedObjectInfoEvent",
    "KOLVTargetGeometryObjectInfoEvent",
    "KOLVTargetProductInfoEvent",
    "KOLVTargetProductInstanceInfoEvent",
    "KOLVTranslationTimeStartEvent",
    "KOLVTranslationTimeEndEvent",
    "KOLVFailureInfoEvent",
};

// The name is tested with a copy, so that a match never rests on the address of a literal.
bool IsA(KOLCEvent& event, const std::string& name) {
  std::vector<char> text(name.begin(), name.end());
  // Copying the characters of a std::string leaves out its terminator, and IsA gets a bare pointer
  // without a length.
  text.push_back('\0');
  return event.IsA(text.data());
}

std::string Text(const KOLVString& text) {
  return "'" + text.ToUTF8() + "'";
}

// HasType and GetType are read separately, so an event that claims a type but returns an empty
// text would show as "typed ''" and not pass for "untyped ''".
template <class Event>
std::string DescribeTyped(Event& event) {
  return std::string(event.HasType() ? "typed " : "untyped ") + Text(event.GetType());
}

// The class of `event` and its payload as read through the accessors.
std::string Describe(KOLCEvent& event) {
  // The casts look at the dynamic type and not at the event's name, which keeps this check
  // independent of IsA. A new event class needs its own branch here, or it shows as "unknown" and
  // fails the payload comparisons.
  if (auto* created = dynamic_cast<KOLVSourceCreatedObjectInfoEvent*>(&event))
    return "created " + DescribeTyped(*created);
  if (auto* real = dynamic_cast<KOLVSourceRealObjectInfoEvent*>(&event))
    return "real " + DescribeTyped(*real);
  // The count stands before the type in the discarded text, so Fire(5) reads "discarded 5 untyped
  // ''" and Fire("Valve") reads "discarded 1 typed 'Valve'".
  if (auto* discarded = dynamic_cast<KOLVSourceDiscardedObjectInfoEvent*>(&event))
    return "discarded " + std::to_string(discarded->GetDiscardedObjCount()) + " " +
           DescribeTyped(*discarded);
  if (auto* failure = dynamic_cast<KOLVFailureInfoEvent*>(&event)) {
    KOLVString reason;
    KOLVString pid;
    failure->GetKOReasonAndPID(reason, pid);
    return "failure " + Text(reason) + " " + Text(pid);
  }
  if (dynamic_cast<KOLVTargetGeometryObjectInfoEvent*>(&event))
    return "geometry";
  if (dynamic_cast<KOLVTargetProductInfoEvent*>(&event))
    return "product";
  if (dynamic_cast<KOLVTargetProductInstanceInfoEvent*>(&event))
    return "instance";
  if (dynamic_cast<KOLVTranslationTimeStartEvent*>(&event))
    return "start";
  if (dynamic_cast<KOLVTranslationTimeEndEvent*>(&event))
    return "end";
  return "unknown";
}

// Keeps a clone of every event posted while it lives (the posted event itself is gone once
// Fire returns).
class Recorder : public KOLCEventListener {
 public:
  Recorder() { KOLCEventBus::GetEventBus().AddListener(this); }
  // The bus is given the address of this object. A copied recorder would not be registered by the
  // constructor above, yet its destructor would still try to remove it.
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  ~Recorder() override { KOLCEventBus::GetEventBus().RemoveListener(this); }
  void HandleEvent(KOLCEvent& event) override { events.emplace_back(event.Clone()); }

  std::vector<std::unique_ptr<KOLCEvent>> events;
};

KOLVString Pid() {
  return KOLVString("PID-0042", "UTF-8");
}
KOLVString Reason() {
  return KOLVString("no target class", "UTF-8");
}

// "Ventil Ø50 – Überlauf" in UTF-8.
const char kUtf8Type[] =
    "Ventil \xC3\x98"
    "50 \xE2\x80\x93 \xC3\x9C"
    "berlauf";

// One call of Fire and what it must post. The function is a plain pointer, so the lambdas in the
// table can't capture anything; the payload is the exact text that Describe returns.
struct FireCase {
  const char* call;
  void (*fire)();
  const char* name;
  std::string payload;
};

void PrintTo(const FireCase& c, std::ostream* os) {
  *os << c.call;
}

// The failure event with the reason and PID of the tests, which it must leave as they are.
void FireFailure() {
  KOLVString reason = Reason();
  KOLVString pid = Pid();
  KOLVFailureInfoEvent::Fire(reason, pid);
  EXPECT_EQ(Text(reason), "'no target class'") << "the failure event modified its argument";
  EXPECT_EQ(Text(pid), "'PID-0042'");
}

class FireTest : public ::testing::TestWithParam<FireCase> {};

TEST_P(FireTest, PostsExactlyOneEventWithItsNameAndPayload) {
  const FireCase& c = GetParam();
  Recorder recorder;
  c.fire();
  // A fatal check, since front() on an empty vector would be undefined. Two events from one call
  // fail here as well.
  ASSERT_EQ(recorder.events.size(), 1u);
  KOLCEvent& posted = *recorder.events.front();
  EXPECT_TRUE(IsA(posted, c.name));
  EXPECT_EQ(Describe(posted), c.payload);
}

// Leaving out the type, passing null and passing "" must all read as untyped. For the discarded
// event the argument chooses the meaning: a number is the count, kept as given even for 0 and -3,
// while a text or a null text pointer counts as 1.
INSTANTIATE_TEST_SUITE_P(
    KOLVObjectInfoEventsTest, FireTest,
    ::testing::Values(
        FireCase{"Created()", [] { KOLVSourceCreatedObjectInfoEvent::Fire(); }, kNames[0],
                 "created untyped ''"},
        FireCase{"Created(null)", [] { KOLVSourceCreatedObjectInfoEvent::Fire(nullptr); },
                 kNames[0], "created untyped ''"},
        FireCase{"Created(\"\")", [] { KOLVSourceCreatedObjectInfoEvent::Fire(""); }, kNames[0],
                 "created untyped ''"},
        FireCase{"Created(Pipe)", [] { KOLVSourceCreatedObjectInfoEvent::Fire("Pipe"); }, kNames[0],
                 "created typed 'Pipe'"},
        FireCase{"Real()", [] { KOLVSourceRealObjectInfoEvent::Fire(); }, kNames[1],
                 "real untyped ''"},
        FireCase{"Real(null)", [] { KOLVSourceRealObjectInfoEvent::Fire(nullptr); }, kNames[1],
                 "real untyped ''"},
        FireCase{"Real(\"\")", [] { KOLVSourceRealObjectInfoEvent::Fire(""); }, kNames[1],
                 "real untyped ''"},
        FireCase{"Real(Elbow)", [] { KOLVSourceRealObjectInfoEvent::Fire("Elbow"); }, kNames[1],
                 "real typed 'Elbow'"},
        FireCase{"Discarded(5)", [] { KOLVSourceDiscardedObjectInfoEvent::Fire(5); }, kNames[2],
                 "discarded 5 untyped ''"},
        FireCase{"Discarded(0)", [] { KOLVSourceDiscardedObjectInfoEvent::Fire(0); }, kNames[2],
                 "discarded 0 untyped ''"},
        FireCase{"Discarded(-3)", [] { KOLVSourceDiscardedObjectInfoEvent::Fire(-3); }, kNames[2],
                 "discarded -3 untyped ''"},
        FireCase{"Discarded(Valve)", [] { KOLVSourceDiscardedObjectInfoEvent::Fire("Valve"); },
                 kNames[2], "discarded 1 typed 'Valve'"},
        FireCase{
            "Discarded(null)",
            [] { KOLVSourceDiscardedObjectInfoEvent::Fire(static_cast<const char*>(nullptr)); },
            kNames[2], "discarded 1 untyped ''"},
        FireCase{"Discarded(\"\")", [] { KOLVSourceDiscardedObjectInfoEvent::Fire(""); }, kNames[2],
                 "discarded 1 untyped ''"},
        FireCase{"Geometry", [] { KOLVTargetGeometryObjectInfoEvent::Fire(); }, kNames[3],
                 "geometry"},
        FireCase{"Product", [] { KOLVTargetProductInfoEvent::Fire(); }, kNames[4], "product"},
        FireCase{"Instance", [] { KOLVTargetProductInstanceInfoEvent::Fire(); }, kNames[5],
                 "instance"},
        FireCase{"Start", [] { KOLVTranslationTimeStartEvent::Fire(); }, kNames[6], "start"},
        FireCase{"End", [] { KOLVTranslationTimeEndEvent::Fire(); }, kNames[7], "end"},
        FireCase{"Failure", [] { FireFailure(); }, kNames[8],
                 "failure 'no target class' 'PID-0042'"}),
    [](const ::testing::TestParamInfo<FireCase>& info) {
      // Test names may hold only letters, digits and underscores and must be unique, so
      // punctuation is dropped but two signs are spelled out. Discarded(-3) becomes
      // DiscardedMinus3, and Created("") becomes CreatedEmpty, which would otherwise collide with
      // Created().
      std::string name;
      for (const char* c = info.param.call; *c; ++c) {
        if ((*c >= '0' && *c <= '9') || (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z'))
          name += *c;
        else if (*c == '-')
          name += "Minus";
        else if (c[0] == '"' && c[1] == '"')
          name += "Empty";
      }
      return name;
    });

// Fire's event reads the caller's type text where it lies: whatever a listener reads or copies
// of it must not change when the caller reuses its buffer after Fire returns.
struct InPlaceCase {
  const char* event;
  void (*fire)(const char* type);
  const char* prefix;  // what Describe shows before the type
};

void PrintTo(const InPlaceCase& c, std::ostream* os) {
  *os << c.event;
}

// While the event is posted, what a listener reads of it, and a clone that it keeps.
class ReadingRecorder : public Recorder {
 public:
  // The text is read first, while the caller's buffer is intact, and the base class then keeps the
  // clone. The test can so tell a wrong reading during the post from a clone that still depends on
  // the buffer.
  void HandleEvent(KOLCEvent& event) override {
    seen.push_back(Describe(event));
    Recorder::HandleEvent(event);
  }

  std::vector<std::string> seen;
};

class InPlaceTypeTest : public ::testing::TestWithParam<InPlaceCase> {};

TEST_P(InPlaceTypeTest, WhatAListenerKeepsOutlivesTheCallersText) {
  const InPlaceCase& c = GetParam();
  ReadingRecorder recorder;
  // sizeof counts the terminator, so the buffer holds 26 bytes: 25 of text and the closing zero.
  std::vector<char> buffer(kUtf8Type, kUtf8Type + sizeof kUtf8Type);
  c.fire(buffer.data());
  const std::string payload = std::string(c.prefix) + "typed '" + kUtf8Type + "'";
  // The last byte stays zero, so the second call gets a terminated text of the same 25 byte length
  // at the same address. A reader that recognised a text by its address or length alone would
  // return the first type again.
  std::fill(buffer.begin(), buffer.end() - 1, 'x');  // the caller's next object
  c.fire(buffer.data());
  // Wiped before anything is checked: a clone that still pointed into the buffer would now show an
  // empty type.
  std::fill(buffer.begin(), buffer.end(), '\0');
  ASSERT_EQ(recorder.events.size(), 2u);
  ASSERT_EQ(recorder.seen.size(), 2u);
  EXPECT_EQ(recorder.seen[0], payload);
  EXPECT_EQ(Describe(*recorder.events[0]), payload);
  std::unique_ptr<KOLCEvent> copyOfCopy(recorder.events[0]->Clone());
  EXPECT_EQ(Describe(*copyOfCopy), payload);
  EXPECT_EQ(Describe(*recorder.events[1]),
            std::string(c.prefix) + "typed '" + std::string(sizeof kUtf8Type - 1, 'x') + "'");
}

INSTANTIATE_TEST_SUITE_P(
    KOLVObjectInfoEventsTest, InPlaceTypeTest,
    ::testing::Values(
        InPlaceCase{"Created", [](const char* t) { KOLVSourceCreatedObjectInfoEvent::Fire(t); },
                    "created "},
        InPlaceCase{"Real", [](const char* t) { KOLVSourceRealObjectInfoEvent::Fire(t); }, "real "},
        InPlaceCase{"Discarded", [](const char* t) { KOLVSourceDiscardedObjectInfoEvent::Fire(t); },
                    "discarded 1 "}),
    [](const ::testing::TestParamInfo<InPlaceCase>& info) { return info.param.event; });

TEST(KOLVObjectInfoEventsTest, ConstructorsGiveTheSamePayloadAsFire) {
  KOLVSourceDiscardedObjectInfoEvent byDefault;
  EXPECT_EQ(Describe(byDefault), "discarded 1 untyped ''");
  KOLVSourceDiscardedObjectInfoEvent negative(-7);
  EXPECT_EQ(Describe(negative), "discarded -7 untyped ''");
  KOLVSourceCreatedObjectInfoEvent created("Pump");
  EXPECT_EQ(Describe(created), "created typed 'Pump'");
  KOLVSourceRealObjectInfoEvent real;
  EXPECT_EQ(Describe(real), "real untyped ''");
}

TEST(KOLVObjectInfoEventsTest, TypeTextOutsideAsciiComesBackAsTheSameCharacters) {
  // Written as a wide literal, so the expected characters don't pass through the UTF-8 decoding
  // under test.
  const KOLVString expected(L"Ventil \u00D850 \u2013 \u00DCberlauf");
  KOLVSourceCreatedObjectInfoEvent created(kUtf8Type);
  KOLVSourceRealObjectInfoEvent real(kUtf8Type);
  KOLVSourceDiscardedObjectInfoEvent discarded(kUtf8Type);
  EXPECT_TRUE(created.GetType() == expected);
  EXPECT_TRUE(real.GetType() == expected);
  EXPECT_TRUE(discarded.GetType() == expected);
  // The length is in characters, not bytes: the two accented capitals take 2 bytes each and the
  // dash 3, so 25 bytes become 21 characters.
  EXPECT_EQ(created.GetType().length(), 21);
}

// One heap event of every class, built with a payload where the class has one.
std::vector<std::unique_ptr<KOLCEvent>> OneOfEach() {
  KOLVString reason = Reason();
  KOLVString pid = Pid();
  std::vector<std::unique_ptr<KOLCEvent>> events;
  events.emplace_back(new KOLVSourceCreatedObjectInfoEvent("Pipe"));
  events.emplace_back(new KOLVSourceRealObjectInfoEvent("Elbow"));
  // A count other than the default 1, so that a clone that lost it would be noticed.
  events.emplace_back(new KOLVSourceDiscardedObjectInfoEvent(4));
  events.emplace_back(new KOLVTargetGeometryObjectInfoEvent());
  events.emplace_back(new KOLVTargetProductInfoEvent());
  events.emplace_back(new KOLVTargetProductInstanceInfoEvent());
  events.emplace_back(new KOLVTranslationTimeStartEvent());
  events.emplace_back(new KOLVTranslationTimeEndEvent());
  // reason and pid end with this function, so the event has to hold its own values by the time a
  // test reads it.
  events.emplace_back(new KOLVFailureInfoEvent(reason, pid));
  return events;
}

// Each of the nine events, by its place in kNames and in OneOfEach.
class EachEventTest : public ::testing::TestWithParam<std::size_t> {
 protected:
  const char* Name() const { return kNames[GetParam()]; }
};

TEST_P(EachEventTest, CloneKeepsClassNameAndPayloadAndIsIndependent) {
  std::vector<std::unique_ptr<KOLCEvent>> events = OneOfEach();
  KOLCEvent& original = *events[GetParam()];
  const std::string payload = Describe(original);
  std::unique_ptr<KOLCEvent> copy(original.Clone());
  ASSERT_NE(copy.get(), &original);
  // Dereferencing gives the dynamic type, so a class that inherited the Clone of a base would be
  // caught here.
  EXPECT_EQ(typeid(*copy), typeid(original));
  EXPECT_TRUE(IsA(*copy, Name()));
  EXPECT_EQ(Describe(*copy), payload);
  // Made before the first copy is destroyed. If a payload were shared without ownership, the reads
  // after the reset would find it gone.
  std::unique_ptr<KOLCEvent> copyOfCopy(copy->Clone());
  copy.reset();
  EXPECT_TRUE(IsA(original, Name()));
  EXPECT_EQ(Describe(original), payload);
  EXPECT_EQ(Describe(*copyOfCopy), payload);
}

TEST_P(EachEventTest, AnswersOnlyToItsOwnName) {
  std::vector<std::unique_ptr<KOLCEvent>> events = OneOfEach();
  for (std::size_t j = 0; j < events.size(); ++j) {
    SCOPED_TRACE(std::string(Name()) + " tested as " + kNames[j]);
    // Of the 81 pairs of event and name, just the nine with equal indexes may match.
    EXPECT_EQ(IsA(*events[GetParam()], kNames[j]), GetParam() == j);
  }
}

TEST_P(EachEventTest, FormattedDescriptionWritesNothing) {
  std::ostringstream text;
  KOLVOutputStream stream(text);
  std::vector<std::unique_ptr<KOLCEvent>> events = OneOfEach();
  // A null stream must be accepted; the second call then shows that a real stream gets no text
  // either.
  events[GetParam()]->GetFormattedDescription(nullptr);
  events[GetParam()]->GetFormattedDescription(&stream);
  EXPECT_EQ(text.str(), "");
}

// Range leaves out its upper bound, so the indexes run from 0 to 8. A tenth name without a tenth
// event in OneOfEach would index past that vector.
INSTANTIATE_TEST_SUITE_P(KOLVObjectInfoEventsTest, EachEventTest,
                         ::testing::Range(std::size_t{0}, std::size(kNames)),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return kolv_test::EventRowName(kNames[info.param]);
                         });

}  // namespace
