#include "KOLCEventBus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CaseName.h"
#include "KOLCEvent.h"
#include "KOLCEventListener.h"

namespace {

class NamedEvent : public KOLCEvent {
 public:
  explicit NamedEvent(const char* name) { SetEventName(name); }
  KOLCEvent* Clone() const override { return new NamedEvent(*this); }
};

// Records "<listener>:<event>" into a shared log, then runs its optional action.
class RecordingListener : public KOLCEventListener {
 public:
  RecordingListener(std::string name, std::vector<std::string>& log)
      : name_(std::move(name)), log_(log) {}

  // The entry is written before the action runs, so whatever a nested post logs comes after the
  // entry of the call that caused it.
  void HandleEvent(KOLCEvent& event) override {
    log_.push_back(name_ + ":" + event.GetEventName());
    if (action_)
      action_(event);
  }

  // Empty by default, which makes the listener log and do nothing else.
  std::function<void(KOLCEvent&)> action_;

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

// Logs like RecordingListener, then destroys itself inside HandleEvent.
class SelfDeletingListener : public KOLCEventListener {
 public:
  explicit SelfDeletingListener(std::vector<std::string>& log) : log_(log) {}
  void HandleEvent(KOLCEvent& event) override {
    log_.push_back(std::string("S:") + event.GetEventName());
    // Requires an object made with new that nobody else deletes. No member may be touched after
    // this statement, and the bus must not use the listener once HandleEvent returns.
    delete this;
  }

 private:
  std::vector<std::string>& log_;
};

// The bus is the process's one bus: every listener a test adds is destroyed at the end of the
// test, and the listener's base destructor takes it off the bus again.
class KOLCEventBusTest : public ::testing::Test {
 protected:
  KOLCEventBus& bus_ = KOLCEventBus::GetEventBus();
  std::vector<std::string> log_;

  // Creates a listener without adding it to the bus. Each one has its own heap block, so the
  // returned reference stays valid when the vector grows.
  RecordingListener& Make(const std::string& name) {
    listeners_.push_back(std::make_unique<RecordingListener>(name, log_));
    return *listeners_.back();
  }
  RecordingListener& Added(const std::string& name) {
    RecordingListener& listener = Make(name);
    EXPECT_TRUE(bus_.AddListener(&listener));
    return listener;
  }

  // Posts an event named `name` and returns the log it produced.
  std::vector<std::string> Post(const char* name = "E") {
    // Clearing first limits the result to this post, and returning a copy keeps it unchanged by
    // later ones.
    log_.clear();
    NamedEvent event(name);
    bus_.PostEvent(event);
    return log_;
  }

  using Log = std::vector<std::string>;

 private:
  // Declared after log_, so it is destroyed first: no listener outlives the log it refers to.
  std::vector<std::unique_ptr<RecordingListener>> listeners_;
};

TEST_F(KOLCEventBusTest, GetEventBusIsOneBus) {
  EXPECT_EQ(&KOLCEventBus::GetEventBus(), &bus_);
}

TEST_F(KOLCEventBusTest, DeliversToListenersInOrderOfAddition) {
  Added("A");
  RecordingListener& b = Added("B");
  Added("C");
  NamedEvent event("E");
  // The return value is the number of listeners called.
  EXPECT_EQ(bus_.PostEvent(event), 3);
  EXPECT_EQ(log_, (Log{"A:E", "B:E", "C:E"}));

  EXPECT_TRUE(bus_.RemoveListener(&b));
  EXPECT_FALSE(bus_.HasListener(&b));
  EXPECT_EQ(Post(), (Log{"A:E", "C:E"}));

  // Adding again appends: B does not get back its old place between A and C.
  EXPECT_TRUE(bus_.AddListener(&b));
  EXPECT_EQ(Post(), (Log{"A:E", "C:E", "B:E"}));
}

TEST_F(KOLCEventBusTest, ListenerReceivesThePostedEventItself) {
  RecordingListener& a = Added("A");
  NamedEvent event("Mine");
  const KOLCEvent* seen = nullptr;
  a.action_ = [&](KOLCEvent& e) { seen = &e; };
  bus_.PostEvent(event);
  EXPECT_EQ(seen, &event);
}

TEST_F(KOLCEventBusTest, AddAndRemoveRefuseWhatTheyCannotDo) {
  RecordingListener& a = Added("A");
  RecordingListener& stranger = Make("S");
  EXPECT_FALSE(bus_.AddListener(&a)) << "a listener is never added twice";
  EXPECT_FALSE(bus_.AddListener(nullptr));
  EXPECT_FALSE(bus_.RemoveListener(&stranger));
  EXPECT_FALSE(bus_.RemoveListener(nullptr));
  // A duplicate entry from the refused second addition would show here as a second "A:E".
  EXPECT_EQ(Post(), (Log{"A:E"}));

  EXPECT_TRUE(bus_.RemoveListener(&a));
  EXPECT_FALSE(bus_.RemoveListener(&a)) << "already removed";
  EXPECT_EQ(Post(), Log{});
}

// Listeners A, B, C, D are made; A, B, C are added. Each case gives one of them an action for
// the first event only, then checks what the first and the second post reach.
using L = std::vector<RecordingListener*>;  // A, B, C, D

struct ReentrancyCase {
  const char* name;
  char actor;  // 'A', 'B' or 'C'
  std::function<void(KOLCEventBus&, L&)> action;
  std::vector<std::string> first;
  std::vector<std::string> second;
};

void PrintTo(const ReentrancyCase& c, std::ostream* os) {
  *os << c.name;
}

// The rows share two rules: a removal takes effect at once, even for a listener still waiting its
// turn, while an addition counts only from the next event on. A listener removed and added back
// therefore moves to the end and misses the current event if it had not been called yet: when A
// does this to B, the first post gives A, C and the second A, C, B.
const ReentrancyCase kReentrancyCases[] = {
    {"first removes itself",
     'A',
     [](KOLCEventBus& bus, L& l) { bus.RemoveListener(l[0]); },
     {"A:E", "B:E", "C:E"},
     {"B:E", "C:E"}},
    {"middle removes itself",
     'B',
     [](KOLCEventBus& bus, L& l) { bus.RemoveListener(l[1]); },
     {"A:E", "B:E", "C:E"},
     {"A:E", "C:E"}},
    {"last removes itself",
     'C',
     [](KOLCEventBus& bus, L& l) { bus.RemoveListener(l[2]); },
     {"A:E", "B:E", "C:E"},
     {"A:E", "B:E"}},
    {"removes a later one, which is not called",
     'A',
     [](KOLCEventBus& bus, L& l) { bus.RemoveListener(l[2]); },
     {"A:E", "B:E"},
     {"A:E", "B:E"}},
    {"removes an earlier one",
     'C',
     [](KOLCEventBus& bus, L& l) { bus.RemoveListener(l[0]); },
     {"A:E", "B:E", "C:E"},
     {"B:E", "C:E"}},
    {"removes itself and the next one",
     'A',
     [](KOLCEventBus& bus, L& l) {
       bus.RemoveListener(l[0]);
       bus.RemoveListener(l[1]);
     },
     {"A:E", "C:E"},
     {"C:E"}},
    {"adds a new one, called from the next event on",
     'A',
     [](KOLCEventBus& bus, L& l) { bus.AddListener(l[3]); },
     {"A:E", "B:E", "C:E"},
     {"A:E", "B:E", "C:E", "D:E"}},
    {"removes itself and adds it back",
     'A',
     [](KOLCEventBus& bus, L& l) {
       bus.RemoveListener(l[0]);
       bus.AddListener(l[0]);
     },
     {"A:E", "B:E", "C:E"},
     {"B:E", "C:E", "A:E"}},
    {"removes a later one and adds it back",
     'A',
     [](KOLCEventBus& bus, L& l) {
       bus.RemoveListener(l[1]);
       bus.AddListener(l[1]);
     },
     {"A:E", "C:E"},
     {"A:E", "C:E", "B:E"}},
};

class ListenersMayChangeTheBus : public KOLCEventBusTest,
                                 public ::testing::WithParamInterface<ReentrancyCase> {};

TEST_P(ListenersMayChangeTheBus, WhileAnEventIsDelivered) {
  const ReentrancyCase& c = GetParam();
  {
    std::vector<std::string> log;
    // Declared after the log they refer to, so they are destroyed before it.
    RecordingListener a("A", log), b("B", log), cc("C", log), d("D", log);
    L all{&a, &b, &cc, &d};
    // D stays off the bus until an action adds it.
    for (int i = 0; i < 3; ++i)
      ASSERT_TRUE(bus_.AddListener(all[i]));
    // The letter becomes an index, for example 'C' - 'A' = 2 picks the third listener.
    RecordingListener* actor = all[c.actor - 'A'];
    bool acted = false;
    // The flag keeps the second post from changing the bus again, so that post shows the effect of
    // a single action.
    actor->action_ = [&](KOLCEvent&) {
      if (acted)
        return;  // act on the first event only
      acted = true;
      c.action(bus_, all);
    };
    NamedEvent event("E");
    bus_.PostEvent(event);
    EXPECT_EQ(log, c.first);
    log.clear();
    bus_.PostEvent(event);
    EXPECT_EQ(log, c.second);
    // The four listeners die here and leave the bus as they found it.
  }
  EXPECT_EQ(Post(), Log{});
}

INSTANTIATE_TEST_SUITE_P(KOLCEventBusTest, ListenersMayChangeTheBus,
                         ::testing::ValuesIn(kReentrancyCases), kolv_test::CaseNameOfRow());

TEST_F(KOLCEventBusTest, NestedPostIsDeliveredCompletelyBeforeTheOuterOneGoesOn) {
  RecordingListener& a = Added("A");
  RecordingListener& b = Added("B");
  RecordingListener& c = Added("C");
  a.action_ = [&](KOLCEvent& event) {
    // The nested event reaches A as well; without this check A would post "Inner" again without
    // end.
    if (!event.IsA(const_cast<char*>("Outer")))
      return;
    NamedEvent inner("Inner");
    // A and B count; C is removed by B before its turn comes.
    EXPECT_EQ(bus_.PostEvent(inner), 2);
  };
  b.action_ = [&](KOLCEvent& event) {
    // Removed inside the nested delivery: neither it nor the outer one may reach C.
    if (event.IsA(const_cast<char*>("Inner")))
      bus_.RemoveListener(&c);
  };
  // The outer delivery stops at A until the inner one is finished, then goes on to B. C was on the
  // bus when "Outer" was posted but is gone by its turn.
  EXPECT_EQ(Post("Outer"), (Log{"A:Outer", "A:Inner", "B:Inner", "B:Outer"}));
  EXPECT_EQ(Post("Other"), (Log{"A:Other", "B:Other"}));
}

TEST_F(KOLCEventBusTest, ListenerDestroyedDuringDeliveryIsNotCalled) {
  RecordingListener& a = Added("A");
  auto* doomed = new RecordingListener("B", log_);
  ASSERT_TRUE(bus_.AddListener(doomed));
  // No pointer is kept, since the listener frees itself during the first post.
  ASSERT_TRUE(bus_.AddListener(new SelfDeletingListener(log_)));
  Added("D");
  a.action_ = [&](KOLCEvent&) {
    delete doomed;  // its base destructor takes it off the bus mid-delivery
    // A's action runs again on the second post, where deleting a null pointer does nothing;
    // without the reset it would be a double delete.
    doomed = nullptr;
  };
  EXPECT_EQ(Post(), (Log{"A:E", "S:E", "D:E"}));
  EXPECT_EQ(Post(), (Log{"A:E", "D:E"}));
}

TEST_F(KOLCEventBusTest, ExceptionFromListenerReachesThePosterAndLeavesTheBusConsistent) {
  RecordingListener& a = Added("A");
  RecordingListener& thrower = Added("T");
  Added("C");
  // The removal happens while the delivery is still running, so the exception leaves PostEvent
  // with a change to the listener list just made.
  thrower.action_ = [&](KOLCEvent&) {
    bus_.RemoveListener(&thrower);
    throw std::runtime_error("listener failed");
  };
  NamedEvent event("E");
  EXPECT_THROW(bus_.PostEvent(event), std::runtime_error);
  EXPECT_EQ(log_, (Log{"A:E", "T:E"})) << "the delivery ends at the exception";
  EXPECT_FALSE(bus_.HasListener(&thrower));

  // Removal and addition work as outside any delivery, and every listener left is reached.
  EXPECT_TRUE(bus_.RemoveListener(&a));
  EXPECT_TRUE(bus_.AddListener(&a));
  // A was removed and added back, so it now follows C.
  EXPECT_EQ(Post(), (Log{"C:E", "A:E"}));
}

TEST_F(KOLCEventBusTest, DestroyedListenerIsTakenOffTheBus) {
  Added("A");
  const KOLCEventListener* address = nullptr;
  {
    RecordingListener forgotten("F", log_);
    ASSERT_TRUE(bus_.AddListener(&forgotten));
    address = &forgotten;
    EXPECT_EQ(Post(), (Log{"A:E", "F:E"}));
  }
  EXPECT_FALSE(bus_.HasListener(address));
  // Posts directly because the helper drops the count that PostEvent returns.
  NamedEvent event("E");
  log_.clear();
  EXPECT_EQ(bus_.PostEvent(event), 1);
  EXPECT_EQ(log_, (Log{"A:E"}));
}

// Counts the events it is handed, from any thread.
class CountingListener : public KOLCEventListener {
 public:
  void HandleEvent(KOLCEvent& /*event*/) override { count.fetch_add(1, std::memory_order_relaxed); }
  std::atomic<long> count{0};
};

// Posts from several threads at once, with no listener added or removed meanwhile, reach every
// listener once each; CI runs this under ThreadSanitizer too, where a bus that counts its
// deliveries without synchronisation is reported.
TEST_F(KOLCEventBusTest, PostsFromSeveralThreadsAtOnceReachEveryListener) {
  constexpr int kThreads = 8;
  constexpr int kPostsPerThread = 20000;
  CountingListener first, second;
  ASSERT_TRUE(bus_.AddListener(&first));
  ASSERT_TRUE(bus_.AddListener(&second));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this] {
      NamedEvent event("E");
      for (int i = 0; i < kPostsPerThread; ++i) {
        bus_.PostEvent(event);
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(first.count.load(), long{kThreads} * kPostsPerThread);
  EXPECT_EQ(second.count.load(), long{kThreads} * kPostsPerThread);
  EXPECT_TRUE(bus_.RemoveListener(&first));
  EXPECT_TRUE(bus_.RemoveListener(&second));
}

}  // namespace
