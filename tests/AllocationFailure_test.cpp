// Out-of-memory testing: this program replaces the global operator new with one that fails
// the k-th allocation while armed, and runs a representative rules file through Load, and a
// representative event stream through the statistics listener, once for every k from 0 until
// a run completes without reaching k. Xerces allocates through memory managers that call the
// global operator new (its default one and the reader's capped one), so failures inside the
// parser are covered too.
//
// For every k the failure must end Load with -1 (inside the XML work) or leave it by the
// allocator's own exception (while rules are built), never by an exception type of the parser;
// rules filed before it must be complete and readable, the statistics must equal those of a
// run that stopped before or after the event being handled, and, under the address sanitizer,
// nothing may leak.
//
// The reader's cap on what the parser allocates over a parse is pinned here too, by the bytes
// that a bomb makes it allocate.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <xercesc/util/OutOfMemoryException.hpp>

#include "CaseName.h"
#include "CountingOperatorNew.h"
#include "KOLCEventBus.h"
#include "KOLVAdvMerge.h"
#include "KOLVAdvMergeInitialize.h"
#include "KOLVAdvMergeReader.h"
#include "KOLVAdvMergeSelection.h"
#include "KOLVFailureInfoEvent.h"
#include "KOLVFilePath.h"
#include "KOLVObjectInfoData.h"
#include "KOLVObjectInfoListener.h"
#include "KOLVRulesFileParser.h"
#include "KOLVSourceCreatedObjectInfoEvent.h"
#include "KOLVSourceDiscardedObjectInfoEvent.h"
#include "KOLVSourceFileExtensionInfoEvent.h"
#include "KOLVSourceFilePathInfoEvent.h"
#include "KOLVSourceRealObjectInfoEvent.h"
#include "KOLVString.h"
#include "KOLVTargetGeometryObjectInfoEvent.h"
#include "KOLVTargetProductInfoEvent.h"
#include "KOLVTargetProductInstanceInfoEvent.h"
#include "KOLVTranslationOptionInfoEvent.h"
#include "KOLVTranslationTimeEndEvent.h"
#include "KOLVTranslationTimeStartEvent.h"
#include "KOLVTranslationTypeInfoEvent.h"
#include "KOLVWarningEvent.h"
#include "KOLVXercesInit.h"
#include "RuleText.h"
#include "StoreDump.h"
#include "TestEnvironment.h"
#include "TestText.h"

// Under the leak sanitizer: Xerces 3.2 itself leaks when an allocation fails inside the
// constructor of its XMLStringTokenizer (the copy of the string is lost when the token list
// cannot be made), which DOMImplementationRegistry::getDOMImplementation builds at the start
// of every Load. That one leak is the XML library's and is suppressed; matching it needs the
// full stack, as Xerces is built without frame pointers. The sanitizer runtime looks these
// hooks up dynamically, so they must be visible.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0";
}
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:xercesc_3_2::XMLStringTokenizer::XMLStringTokenizer\n";
}
#endif

namespace {

using kolv_test::RuleText;

using kolv_test::DumpStore;
using kolv_test::Utf8;

// Arms the injection for its lifetime: the k-th allocation from now on fails.
class FailingAllocation {
 public:
  explicit FailingAllocation(long k) {
    kolv_test::allocationCounter = kolv_test::AllocationCounter{true, 0, k, false, 0};
  }
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;
  ~FailingAllocation() { kolv_test::allocationCounter.counting = false; }
  bool Injected() const { return kolv_test::allocationCounter.failed; }
};

// Runs `attempt(k)` for k = 0, 1, ... and stops at the first k that the attempt's armed part
// no longer reaches, or at the first failed expectation. Returns that k: the number of
// allocations of a complete run, so failures 0 to k - 1 were each injected once.
template <typename Attempt>
long ForEveryAllocation(Attempt attempt) {
  for (long k = 0;; ++k) {
    if (!attempt(k) || testing::Test::HasFailure())
      return k;
  }
}

// ---- Load of a rules file ----

// Every filed rule by map and key, and the rules deleted.
struct Filed {
  std::map<std::string, std::string> rules;  // "s3d:" or "class:" + key -> RuleText
};

Filed TakeRules(KOLVAdvMergeRuleMap& s3dTypeMap, KOLVAdvMergeRuleMap& componentClassMap) {
  Filed filed;
  for (auto [prefix, map] :
       {std::pair{"s3d:", &s3dTypeMap}, std::pair{"class:", &componentClassMap}}) {
    for (auto& [key, rule] : *map) {
      filed.rules[prefix + key.ToUTF8()] = RuleText(*rule);
      delete rule;
    }
    map->clear();
  }
  return filed;
}

struct LoadRun {
  bool injected;
  bool threw;              // the allocator's std::bad_alloc left Load
  const char* otherThrow;  // what else left Load; null when nothing did
  int result;
  Filed filed;
};

LoadRun LoadWithFailureAt(long k, const KOLVFilePath& path) {
  KOLVAdvMergeRuleMap s3dTypeMap, componentClassMap;
  LoadRun run{false, false, nullptr, 0, {}};
  {
    KOLVAdvMergeReader reader(s3dTypeMap, componentClassMap);
    FailingAllocation failing(k);
    try {
      run.result = reader.Load(path);
    } catch (const std::bad_alloc&) {
      run.threw = true;
    } catch (const xercesc::OutOfMemoryException&) {
      run.otherThrow = "the parser's OutOfMemoryException";
    } catch (...) {
      run.otherThrow = "an exception of another type";
    }
    run.injected = failing.Injected();
  }
  run.filed = TakeRules(s3dTypeMap, componentClassMap);
  return run;
}

class AllocationFailure : public testing::Test {
 protected:
  // Keeps the XML platform up, so that no reader's guard initialises it under injection.
  KOLVXercesInit platform_;
};

TEST_F(AllocationFailure, LoadKeepsEveryRuleFiledBeforeTheFailureComplete) {
  const KOLVFilePath path(KOLVString(KOLV_TEST_DATA_DIR "/every_construct_rules.xml", "UTF-8"));
  const LoadRun clean = LoadWithFailureAt(-1, path);
  ASSERT_EQ(clean.result, 8);
  ASSERT_EQ(clean.filed.rules.size(), 5u);

  long refusedByParser = 0;
  const long covered = ForEveryAllocation([&](long k) {
    const LoadRun run = LoadWithFailureAt(k, path);
    if (!run.injected) {
      EXPECT_EQ(run.result, clean.result) << "k = " << k;
      EXPECT_EQ(run.filed.rules, clean.filed.rules) << "k = " << k;
      return false;
    }
    EXPECT_EQ(run.otherThrow, nullptr)
        << "allocation " << k << " failed and " << run.otherThrow << " left Load";
    // A failure inside the XML work is the parser's failure: Load reports it as -1 and files
    // nothing. Later, while rules are built, the allocator's exception leaves Load.
    if (!run.threw && run.otherThrow == nullptr) {
      EXPECT_EQ(run.result, -1) << "allocation " << k << " failed, yet Load returned "
                                << run.result;
      EXPECT_TRUE(run.filed.rules.empty()) << "allocation " << k;
      ++refusedByParser;
    }
    for (const auto& [key, rule] : run.filed.rules) {
      const auto expected = clean.filed.rules.find(key);
      if (expected == clean.filed.rules.end()) {
        ADD_FAILURE() << "allocation " << k << ": filed a rule a clean run does not file, " << key;
        continue;
      }
      EXPECT_EQ(rule, expected->second) << "allocation " << k << ": " << key;
    }
    return true;
  });
  EXPECT_GT(covered, 0);
  std::cout << "Load: allocations 0 to " << covered - 1 << " each failed once; " << refusedByParser
            << " of them inside the parse, refused as -1\n";
}

// ---- The cap on what a parse allocates ----

// Entity values expanded in an attribute default escape the parser's expansion limit: without
// the cap on all memory allocated over a parse, this file of 1 kB makes the parser allocate
// gigabytes, an entity reader of some 166 kB for each expansion, each freed before the next,
// so that the cap on memory in use never stops it.
TEST_F(AllocationFailure, ParseAllocatesNoMoreThanItsCapForTheFileSize) {
  std::string laughs = "<!ENTITY l0 \"lol\">";
  for (int i = 1; i <= 9; ++i) {
    std::string tens;
    for (int j = 0; j < 10; ++j)
      tens += "&l" + std::to_string(i - 1) + ";";
    laughs += "<!ENTITY l" + std::to_string(i) + " \"" + tens + "\">";
  }
  const std::string bomb = "<!DOCTYPE MergeSet [" + laughs +
                           "<!ATTLIST Selection S3DType CDATA \"&l9;\">]><MergeSet><Merge>"
                           "<Operation Action=\"merge\"/><Selection/></Merge></MergeSet>";
  const kolv_test::TemporaryDirectory dir;
  const std::string file = (dir.path() / "Advanced_Merge.xml").string();
  std::ofstream(file, std::ios::binary) << bomb;

  KOLVAdvMergeRuleMap s3dTypeMap, componentClassMap;
  int result;
  std::size_t allocated;
  {
    KOLVAdvMergeReader reader(s3dTypeMap, componentClassMap);
    testing::internal::CaptureStdout();
    {
      FailingAllocation counting(-1);
      result = reader.Load(KOLVFilePath(Utf8(file)));
      allocated = kolv_test::allocationCounter.bytes;
    }
    testing::internal::GetCapturedStdout();
  }
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(s3dTypeMap.empty());
  // The cap counts what Xerces asks for; the blocks' headers and what Load allocates outside
  // the parser come on top, well within a tenth.
  const std::size_t cap = KOLVRulesFileParser::AllocationCapFor(bomb.size());
  EXPECT_LE(allocated, cap + cap / 10);
}

// ---- The merge switch ----

// A home under a temporary directory that XMpLantHomeOVERRIDE names, with the files of a case.
struct SwitchCase {
  const char* name;
  const char* ini;  // the text of Ini/XmPlant.ini; null for none (the default rules file decides)
  const char* rulesFile;  // the file name the switch reports
};
void PrintTo(const SwitchCase& c, std::ostream* os) {
  *os << c.name;
}

class AllocationFailureOfTheSwitch : public testing::TestWithParam<SwitchCase> {
 protected:
  void SetUp() override {
    const std::filesystem::path home = directory_.path();
    std::filesystem::create_directories(home / "Ini");
    std::filesystem::create_directories(home / "Filter");
    std::ofstream(home / "Filter" / "Advanced_Merge.xml") << "<AdvancedMerge/>\n";
    if (GetParam().ini != nullptr) {
      std::ofstream(home / "Ini" / "XmPlant.ini", std::ios::binary) << GetParam().ini;
    }
  }

  kolv_test::TemporaryDirectory directory_{"switch-allocation"};
  kolv_test::ScopedEnv override_{"XMpLantHomeOVERRIDE", directory_.path().string()};
  kolv_test::ScopedEnv installPath_{"QABInstallPath", std::nullopt};
};

// A host calls the switch at its start: running out of memory anywhere in the call gives 0 with
// the caller's text as it was, never an exception that would end the host.
TEST_P(AllocationFailureOfTheSwitch, GivesZeroAndLeavesTheArgument) {
#if defined(_WIN32)
  GTEST_SKIP() << "the switch allocates through std::string alone, whose growth the runtime DLL "
                  "makes where no test can fail it";
#endif
  std::string complete;
  ASSERT_EQ(KOLVAdvMergeInitialize(complete), 1);
  ASSERT_NE(complete.find(GetParam().rulesFile), std::string::npos) << complete;
  const long allocations = ForEveryAllocation([&](long k) {
    std::string path = "caller's text";
    int result = -1;
    bool threw = false;
    bool injected;
    {
      FailingAllocation failing(k);
      try {
        result = KOLVAdvMergeInitialize(path);
      } catch (...) {
        threw = true;
      }
      injected = failing.Injected();
    }
    EXPECT_FALSE(threw) << "allocation " << k;
    EXPECT_EQ(result, injected ? 0 : 1) << "allocation " << k;
    EXPECT_EQ(path, injected ? "caller's text" : complete) << "allocation " << k;
    return injected;
  });
  EXPECT_GT(allocations, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Switch, AllocationFailureOfTheSwitch,
    testing::Values(SwitchCase{"ini", "[general]\nX=1\n[filter]\nMerge=Mine.xml\n", "Mine.xml"},
                    SwitchCase{"default", nullptr, "Advanced_Merge.xml"}),
    kolv_test::CaseNameOfRow());

// ---- Copies of a rule ----

const KOLVAdvMergeSelection* NewSelector(const char* name, const char* value,
                                         KOLVAdvMergeSelection::attrType_t type) {
  return new KOLVAdvMergeSelection(KOLVString(name, "UTF-8"), KOLVString(value, "UTF-8"), type);
}

// A merge rule with selectors and exclusion groups whose texts are long enough to allocate.
void FillRule(KOLVAdvMerge& rule) {
  rule.AddSelector(
      NewSelector("S3DType", "Pipe of the main steam line", KOLVAdvMergeSelection::ATTR_SPECIAL));
  rule.AddSelector(
      NewSelector("Insulation class", "Hot, 80 mm mineral wool", KOLVAdvMergeSelection::ATTR_ITEM));
  for (const char* valve : {"Gate valve, flanged DN50", "Check valve, wafer type DN80"}) {
    auto* group = new std::vector<const KOLVAdvMergeSelection*>{
        NewSelector("S3DType", valve, KOLVAdvMergeSelection::ATTR_SPECIAL),
        NewSelector("Generic attribute", "Reviewed by the piping lead",
                    KOLVAdvMergeSelection::ATTR_GENERIC)};
    rule.AddExclusion(group);
  }
}

TEST(AllocationFailureOfARule, CopyAndAssignmentAreAllOrNothing) {
  KOLVAdvMerge source(KOLVAdvMerge::OP_MERGE);
  FillRule(source);
  const std::string expected = RuleText(source);
  KOLVAdvMerge target(KOLVAdvMerge::OP_COLLAPSE);
  target.AddSelector(NewSelector("ComponentClass", "Supports and hangers of all kinds",
                                 KOLVAdvMergeSelection::ATTR_SPECIAL));
  const std::string targetBefore = RuleText(target);

  const long covered = ForEveryAllocation([&](long k) {
    std::unique_ptr<KOLVAdvMerge> copy;
    bool threw = false, injected;
    {
      FailingAllocation failing(k);
      try {
        copy = std::make_unique<KOLVAdvMerge>(source);
        target = source;
      } catch (const std::bad_alloc&) {
        threw = true;
      }
      injected = failing.Injected();
    }
    EXPECT_EQ(RuleText(source), expected) << "allocation " << k << " changed the source";
    if (!injected) {
      EXPECT_EQ(RuleText(*copy), expected);
      EXPECT_EQ(RuleText(target), expected);
      return false;
    }
    EXPECT_TRUE(threw) << "allocation " << k;
    if (copy != nullptr) {
      EXPECT_EQ(RuleText(*copy), expected) << "allocation " << k;
    }
    EXPECT_EQ(RuleText(target), targetBefore)
        << "a failed assignment (allocation " << k << ") changed the target";
    return true;
  });
  EXPECT_GT(covered, 0);
  std::cout << "Rule copy and assignment: allocations 0 to " << covered - 1
            << " each failed once\n";
}

// ---- The listener over an event stream ----

void Post(KOLCEvent&& event) {
  KOLCEventBus::GetEventBus().PostEvent(event);
}

// One of each event the listener records, typed and untyped, repeats, a host info event of
// each kind and one event it ignores.
const std::vector<std::function<void()>> kEventStream = {
    [] { KOLVTranslationTimeStartEvent::Fire(); },
    [] { Post(KOLVTranslationOptionInfoEvent(Utf8("Units"), Utf8("mm"))); },
    [] { Post(KOLVTranslationOptionInfoEvent(Utf8("Units"), Utf8("inch"))); },
    [] { Post(KOLVSourceFileExtensionInfoEvent(Utf8("xml"))); },
    [] { Post(KOLVTranslationTypeInfoEvent(Utf8("Full translation with merging"))); },
    [] {
      Post(KOLVSourceFilePathInfoEvent(KOLVFilePath(Utf8("/plant/models/Müller-Anlage.xml"))));
    },
    [] { KOLVSourceRealObjectInfoEvent::Fire("Pipe"); },
    [] { KOLVSourceRealObjectInfoEvent::Fire("Pipe"); },
    [] { KOLVSourceRealObjectInfoEvent::Fire(); },
    [] { KOLVSourceCreatedObjectInfoEvent::Fire("Ventil Ø50 mit Flansch"); },
    [] { KOLVSourceCreatedObjectInfoEvent::Fire(""); },
    [] { KOLVSourceDiscardedObjectInfoEvent::Fire(5); },
    [] { KOLVSourceDiscardedObjectInfoEvent::Fire("Nozzle on a pressure vessel"); },
    [] { KOLVTargetProductInfoEvent::Fire(); },
    [] { KOLVTargetProductInstanceInfoEvent::Fire(); },
    [] { KOLVTargetGeometryObjectInfoEvent::Fire(); },
    [] {
      KOLVString reason = Utf8("no geometry for this object"), pid = Utf8("P-1");
      KOLVFailureInfoEvent::Fire(reason, pid);
    },
    [] {
      KOLVString reason = Utf8("no geometry for this object"), pid = Utf8("P-2");
      KOLVFailureInfoEvent::Fire(reason, pid);
    },
    [] { KOLVWarningEvent::Fire("not a statistics event"); },
    [] { KOLVTranslationTimeEndEvent::Fire(); },
};

struct StreamRun {
  bool injected;
  bool threw;
  bool constructed;      // the listener was made
  std::size_t handled;   // events of the stream whose Fire or PostEvent returned
  std::string store;     // the dump of a copy of the store, when constructed
  std::string original;  // the dump of the store itself
  int calledAfterwards;  // listeners an event posted after the run reached
};

StreamRun StreamWithFailureAt(long k) {
  StreamRun run{false, false, false, 0, {}, {}, 0};
  std::unique_ptr<KOLVObjectInfoListener> listener;
  {
    FailingAllocation failing(k);
    try {
      listener = std::make_unique<KOLVObjectInfoListener>();
      for (; run.handled < kEventStream.size(); ++run.handled)
        kEventStream[run.handled]();
    } catch (const std::bad_alloc&) {
      run.threw = true;
    }
    run.injected = failing.Injected();
  }
  run.constructed = listener != nullptr;
  if (run.constructed) {
    KOLVObjectInfoData* data = nullptr;
    listener->GetObjectInfoData(data);
    KOLVObjectInfoData copy(*data);
    run.store = DumpStore(copy, false);
    run.original = DumpStore(*data, false);
    listener.reset();
  }
  KOLVTargetProductInfoEvent probe;
  run.calledAfterwards = KOLCEventBus::GetEventBus().PostEvent(probe);
  return run;
}

TEST(AllocationFailureOfTheListener, StoreEqualsTheStoreBeforeOrAfterTheFailingEvent) {
  // The store after each prefix of the stream, from a run without failures.
  std::vector<std::string> after;
  {
    KOLVObjectInfoListener listener;
    KOLVObjectInfoData* data = nullptr;
    listener.GetObjectInfoData(data);
    after.push_back(DumpStore(*data, false));
    for (const auto& fire : kEventStream) {
      fire();
      after.push_back(DumpStore(*data, false));
    }
  }

  const long covered = ForEveryAllocation([&](long k) {
    const StreamRun run = StreamWithFailureAt(k);
    EXPECT_EQ(run.calledAfterwards, 0) << "allocation " << k << ": a listener stayed on the bus";
    if (!run.injected) {
      EXPECT_FALSE(run.threw) << "k = " << k;
      EXPECT_EQ(run.store, after.back()) << "k = " << k;
      return false;
    }
    EXPECT_TRUE(run.threw) << "allocation " << k << " failed, yet no exception left";
    if (run.constructed) {
      EXPECT_EQ(run.store, run.original) << "allocation " << k << ": the copy differs";
      const std::size_t before = run.handled;
      EXPECT_TRUE(run.store == after[before] || run.store == after[before + 1])
          << "allocation " << k << " failed in event " << before << "; the store holds "
          << run.store;
    }
    return true;
  });
  EXPECT_GT(covered, 0);
  std::cout << "Listener: allocations 0 to " << covered - 1 << " each failed once\n";
}

}  // namespace
