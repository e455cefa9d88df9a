// The rules-file reader: rules files as small texts, each with what Load returns, what each
// map then holds, the warnings fired on the bus and what is written on standard output; then
// the reader's life cycle and the files it must refuse: malformed files, files that point at
// other resources (a DTD, entities, on a loopback port the test listens on or in a file whose
// content would change the result), entity bombs, and over-long paths. Whatever a hostile file
// names, its load opens the rules file once and nothing else.
#include "KOLVAdvMergeReader.h"

#include <gtest/gtest.h>
#include <xercesc/parsers/SAXParser.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <winsock2.h>  // before windows.h, for the loopback listener

#include <windows.h>

#include <psapi.h>
#else
#include <sys/resource.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#endif

#include "CaseName.h"
#include "GeneratedRulesFiles.h"
#include "HostileFile.h"
#include "KOLVAdvMerge.h"
#include "KOLVAdvMergeSelection.h"
#include "KOLVFilePath.h"
#include "KOLVString.h"
#include "KOLVWarningCollector.h"
#include "KOLVXercesInit.h"
#include "LoopbackListener.h"
#include "OpenWatch.h"
#include "RuleText.h"
#include "TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using Contents = std::map<std::string, std::string>;  // key -> RuleText(rule)

const std::string kS3DTypeWarning = "This s3DType is already given previously. It is not added.";
const std::string kComponentClassWarning =
    "This ComponentClass is already given previously. It is not added.";
const std::string kReportStart = "Exception message is: \n";

// Describes the map's rules and deletes them, as their owner must.
Contents TakeContents(KOLVAdvMergeRuleMap& map) {
  Contents contents;
  for (const auto& [key, rule] : map) {
    contents[key.ToUTF8()] = kolv_test::RuleText(*rule);
    delete rule;
  }
  map.clear();
  return contents;
}

// What one Load did.
struct Outcome {
  int result = 0;
  Contents s3dType;
  Contents componentClass;
  std::vector<std::string> warnings;
  std::string output;  // standard output
  std::string path;    // the rules file's
  std::vector<std::string> opened;

  // Whether the load opened its rules file once and nothing else.
  testing::AssertionResult OpenedOnlyTheRulesFile() const {
    return kolv_test::OpenedExactly(opened, {path});
  }
};

Outcome LoadPath(const std::string& path) {
  KOLVAdvMergeRuleMap s3dTypeMap, componentClassMap;
  Outcome outcome;
  outcome.path = path;
  KOLVWarningCollector warnings;
  testing::internal::CaptureStdout();
  {
    const kolv_test::OpenWatch watch;
    KOLVAdvMergeReader reader(s3dTypeMap, componentClassMap);
    outcome.result = reader.Load(KOLVFilePath(KOLVString(path.c_str(), "UTF-8")));
    outcome.opened = watch.Opened();
  }
  outcome.output = testing::internal::GetCapturedStdout();
  outcome.warnings = warnings.Messages();
  outcome.s3dType = TakeContents(s3dTypeMap);
  outcome.componentClass = TakeContents(componentClassMap);
  return outcome;
}

// A row prints as its name, in test listings too.
template <typename Row>
auto operator<<(std::ostream& out, const Row& row) -> decltype(row.name, out) {
  return out << row.name;
}

// A scratch directory for rules files and the resources they point at.
class ReaderTest : public testing::Test {
 protected:
  // Attribute values must reach the rules as UTF-8 whatever the locale: run in the C locale,
  // whose code page is ASCII.
  void SetUp() override { std::setlocale(LC_ALL, "C"); }

  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = dir_.path() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  Outcome LoadText(const std::string& text) { return LoadPath(Write("Advanced_Merge.xml", text)); }

  kolv_test::TemporaryDirectory dir_;
};

// Pieces of rules files.
std::string Merge(const std::string& action, const std::string& body) {
  return "<Merge><Operation Action=\"" + action + "\"/>" + body + "</Merge>";
}
std::string BySelection(const std::string& attributes, const std::string& children = "") {
  return "<Selection " + attributes + ">" + children + "</Selection>";
}
std::string S3D(const std::string& value) {
  return BySelection("S3DType=\"" + value + "\"");
}
std::string Item(const std::string& name, const std::string& value) {
  return "<ItemAttribute Name=\"" + name + "\" Value=\"" + value + "\"/>";
}
std::string Set(const std::string& merges) {
  return "<MergeSet>" + merges + "</MergeSet>";
}

struct Case {
  const char* name;
  std::string text;
  int result;
  Contents s3dType;
  Contents componentClass;
  std::vector<std::string> warnings;
};

const std::string kTwoRules =
    Merge("merge", S3D("Pipe")) + Merge("Collapse", BySelection("ComponentClass=\"Valve\""));

const Case kCases[] = {
    {"MergeSet as root",
     Set(kTwoRules),
     2,
     {{"Pipe", "merge S3DType=Pipe"}},
     {{"Valve", "collapse ComponentClass=Valve"}},
     {}},
    {"MergeSet deeper below another root",
     "<?xml version=\"1.0\"?><!-- rules --><Rules><Group>" + Set(kTwoRules) + "</Group></Rules>",
     2,
     {{"Pipe", "merge S3DType=Pipe"}},
     {{"Valve", "collapse ComponentClass=Valve"}},
     {}},
    {"each of the six words",
     Set(Merge("collapse", S3D("a")) + Merge("Collapse", S3D("b")) + Merge("discard", S3D("c")) +
         Merge("Discard", S3D("d")) + Merge("merge", S3D("e")) + Merge("Merge", S3D("f"))),
     6,
     {{"a", "collapse S3DType=a"},
      {"b", "collapse S3DType=b"},
      {"c", "discard S3DType=c"},
      {"d", "discard S3DType=d"},
      {"e", "merge S3DType=e"},
      {"f", "merge S3DType=f"}},
     {},
     {}},
    {"well-formed without MergeSet", "<Rules>" + kTwoRules + "</Rules>", 0, {}, {}, {}},
    {"MergeSet without Merge", "<MergeSet><Rule/></MergeSet>", 0, {}, {}, {}},
    {"other spellings of the words and no Action",
     Set(Merge("MERGE", S3D("a")) + Merge("mErge", S3D("b")) + Merge(" merge", S3D("c")) +
         Merge("", S3D("d")) + "<Merge><Operation/>" + S3D("e") + "</Merge>"),
     0,
     {},
     {},
     {}},
    {"duplicate S3DType: counted, first kept",
     Set(Merge("merge", S3D("Pipe")) + Merge("discard", S3D("Pipe"))),
     2,
     {{"Pipe", "merge S3DType=Pipe"}},
     {},
     {kS3DTypeWarning}},
    {"duplicate ComponentClass: counted, first kept",
     Set(Merge("discard", BySelection("ComponentClass=\"V\"")) +
         Merge("merge", BySelection("ComponentClass=\"V\""))),
     2,
     {},
     {{"V", "discard ComponentClass=V"}},
     {kComponentClassWarning}},
    {"S3DType and ComponentClass attributes: filed by S3DType",
     Set(Merge("merge", BySelection("ComponentClass=\"V\" S3DType=\"P\""))),
     1,
     {{"P", "merge S3DType=P ComponentClass=V"}},
     {},
     {}},
    {"ItemAttribute before the S3DType attribute",
     Set(Merge("merge", BySelection("S3DType=\"W\"", Item("S3DType", "V")))),
     1,
     {{"V", "merge S3DType=V S3DType=W"}},
     {},
     {}},
    {"first selector of another name: counted, filed nowhere",
     Set(Merge("merge", BySelection("S3DType=\"W\"", Item("Material", "CS150")))),
     1,
     {},
     {},
     {}},
    {"ItemAttributes, GenericAttributes, then the attributes, in document order",
     Set(Merge("collapse", BySelection("ComponentClass=\"C\" S3DType=\"S\"",
                                       "<GenericAttribute Name=\"G1\" Value=\"1\"/>" +
                                           Item("ComponentClass", "I1") +
                                           "<Group><GenericAttribute Name=\"G2\" Value=\"2\"/>" +
                                           Item("I2", "2") + "</Group>"))),
     1,
     {},
     {{"I1", "collapse ComponentClass=I1 I2=2 G1=1 G2=2 S3DType=S ComponentClass=C"}},
     {}},
    {"GenericAttribute first",
     Set(Merge("merge", BySelection("", "<GenericAttribute Name=\"S3DType\" Value=\"G\"/>"))),
     1,
     {{"G", "merge S3DType=G"}},
     {},
     {}},
    {"Operation and Selection anywhere below Merge",
     Set("<Merge><Wrap><Operation Action=\"merge\"/></Wrap><Wrap><Wrap>" + S3D("Deep") +
         "</Wrap></Wrap></Merge>"),
     1,
     {{"Deep", "merge S3DType=Deep"}},
     {},
     {}},
    {"two Operation elements: no rule",
     Set(Merge("merge", BySelection("S3DType=\"A\"", "<Operation Action=\"merge\"/>"))),
     0,
     {},
     {},
     {}},
    {"two Selection elements: no rule", Set(Merge("merge", S3D("A") + S3D("B"))), 0, {}, {}, {}},
    {"no Operation or no Selection: no rule",
     Set("<Merge>" + S3D("A") + "</Merge>" + Merge("merge", "")),
     0,
     {},
     {},
     {}},
    {"exclusions of a merge rule",
     Set(Merge("merge", S3D("Pipe") + "<Exclusion S3DType=\"Gasket\"/>" +
                            "<Exclusion ComponentClass=\"Bolt\">" + Item("Material", "X") +
                            "</Exclusion>")),
     1,
     {{"Pipe", "merge S3DType=Pipe; [S3DType=Gasket] [Material=X ComponentClass=Bolt]"}},
     {},
     {}},
    {"exclusions of collapse and discard rules are not read",
     Set(Merge("collapse", S3D("A") + "<Exclusion S3DType=\"X\"/>") +
         Merge("discard", S3D("B") + "<Exclusion S3DType=\"Y\"/>")),
     2,
     {{"A", "collapse S3DType=A"}, {"B", "discard S3DType=B"}},
     {},
     {}},
    {"an Exclusion without selectors gives no group",
     Set(Merge("merge", S3D("A") + "<Exclusion S3DType=\"\"/><Exclusion S3DType=\"X\"/>")),
     1,
     {{"A", "merge S3DType=A; [S3DType=X]"}},
     {},
     {}},
    {"empty S3DType on a Selection: no selector, no rule",
     Set(Merge("merge", S3D(""))),
     0,
     {},
     {},
     {}},
    {"ItemAttribute without Value or Name",
     Set(Merge("merge", BySelection("", "<ItemAttribute Name=\"S3DType\"/>")) +
         Merge("merge", BySelection("", "<ItemAttribute Value=\"V\"/>"))),
     2,
     {{"", "merge S3DType="}},
     {},
     {}},
    {"nested MergeSet reads its Merge twice",
     Set(Merge("merge", S3D("Outer")) + Set(Merge("discard", S3D("Inner")))),
     3,
     {{"Outer", "merge S3DType=Outer"}, {"Inner", "discard S3DType=Inner"}},
     {},
     {kS3DTypeWarning}},
    {"values beyond ASCII are UTF-8",
     Set(Merge("merge", S3D("Rohrst\xC3\xBC"
                            "ck")) +
         Merge("merge",
               BySelection("ComponentClass=\"\xE9\x85\x8D\xE7\xAE\xA1 \xF0\x9D\x84\x9E\""))),
     2,
     {{"Rohrst\xC3\xBC"
       "ck",
       "merge S3DType=Rohrst\xC3\xBC"
       "ck"}},
     {{"\xE9\x85\x8D\xE7\xAE\xA1 \xF0\x9D\x84\x9E",
       "merge ComponentClass=\xE9\x85\x8D\xE7\xAE\xA1 \xF0\x9D\x84\x9E"}},
     {}},
    {"values of up to 127 bytes are kept",
     Set(Merge("merge", S3D(std::string(127, 'a'))) +
         Merge("merge", S3D(std::string(125, 'b') + "\xC3\xA9"))),
     2,
     {{std::string(127, 'a'), "merge S3DType=" + std::string(127, 'a')},
      {std::string(125, 'b') + "\xC3\xA9", "merge S3DType=" + std::string(125, 'b') + "\xC3\xA9"}},
     {},
     {}},
    // Cut to 127 bytes, the two values would make one key, the second rule a duplicate.
    {"longer values are refused whole, never cut",
     Set(Merge("merge", S3D(std::string(127, 'a') + "1")) +
         Merge("merge", S3D(std::string(127, 'a') + "2")) +
         Merge("merge", S3D(std::string(126, 'b') + "\xC3\xA9"))),
     0,
     {},
     {},
     {}},
    {"an ItemAttribute value that is too long reads as empty",
     Set(Merge("merge", BySelection("", Item("S3DType", std::string(200, 'v'))))),
     1,
     {{"", "merge S3DType="}},
     {},
     {}},
    {"internal subset with plain internal entities",
     "<?xml version=\"1.0\"?>\n<!DOCTYPE MergeSet [\n  <!ENTITY pipe \"Pipe\">\n  <!ENTITY a "
     "\"&pipe;Part\">\n]>\n" +
         Set(Merge("merge", S3D("&a;")) + Merge("merge", S3D("A&amp;B"))),
     2,
     {{"PipePart", "merge S3DType=PipePart"}, {"A&B", "merge S3DType=A&B"}},
     {},
     {}},
    // If the DTD were read, its default would give the bare Selection a selector.
    {"DOCTYPE naming an external DTD",
     "<?xml version=\"1.0\"?>\n<!DOCTYPE MergeSet SYSTEM \"rules.dtd\">\n" +
         Set(Merge("merge", "<Selection/>") + Merge("merge", S3D("A"))),
     1,
     {{"A", "merge S3DType=A"}},
     {},
     {}},
};

class LoadsRulesFile : public ReaderTest, public testing::WithParamInterface<Case> {};

TEST_P(LoadsRulesFile, AsTheRulesSay) {
  const Case& c = GetParam();
  // The DTD named by the last case: read, it would add a rule.
  Write("rules.dtd", "<!ATTLIST Selection S3DType CDATA \"FromDTD\">");
  const Outcome outcome = LoadText(c.text);
  EXPECT_EQ(outcome.result, c.result);
  EXPECT_EQ(outcome.s3dType, c.s3dType);
  EXPECT_EQ(outcome.componentClass, c.componentClass);
  EXPECT_EQ(outcome.warnings, c.warnings);
  EXPECT_EQ(outcome.output, "");
  EXPECT_TRUE(outcome.OpenedOnlyTheRulesFile());
}
INSTANTIATE_TEST_SUITE_P(Reader, LoadsRulesFile, testing::ValuesIn(kCases),
                         kolv_test::CaseNameOfRow());

// Any fatal XML error refuses the whole file, with the parser's message and place on standard
// output; rules before the error are not filed.
struct MalformedCase {
  const char* name;
  std::string text;
  std::string report;
};
const MalformedCase kMalformed[] = {
    {"truncated after two good rules", Set(kTwoRules).substr(0, Set(kTwoRules).size() - 9),
     "expected end of tag 'MergeSet' at line 1, column 184"},
    {"empty file", "", "invalid document structure at line 1, column 1"},
    {"mismatched end tag", "<MergeSet>" + kTwoRules + "</Rules>",
     "expected end of tag 'MergeSet' at line 1, column 184"},
    {"text after the root element", Set(kTwoRules) + "<MergeSet/>",
     "comment or processing instruction expected at line 1, column 193"},
    {"undeclared entity", Set(Merge("merge", S3D("&pipe;"))),
     "entity 'pipe' not found at line 1, column 71"},
};

class RefusesMalformedFile : public ReaderTest,
                             public testing::WithParamInterface<MalformedCase> {};

TEST_P(RefusesMalformedFile, WithTheParsersReport) {
  const MalformedCase& c = GetParam();
  const Outcome outcome = LoadText(c.text);
  EXPECT_EQ(outcome.result, -1);
  EXPECT_TRUE(outcome.s3dType.empty());
  EXPECT_TRUE(outcome.componentClass.empty());
  EXPECT_EQ(outcome.output, kReportStart + c.report + "\n");
  EXPECT_TRUE(outcome.OpenedOnlyTheRulesFile());
}
INSTANTIATE_TEST_SUITE_P(Reader, RefusesMalformedFile, testing::ValuesIn(kMalformed),
                         kolv_test::CaseNameOfRow());

TEST_F(ReaderTest, MissingFileLeavesTheMapsUntouched) {
  KOLVAdvMergeRuleMap s3dTypeMap, componentClassMap;
  auto earlier = std::make_unique<KOLVAdvMerge>(KOLVAdvMerge::OP_MERGE);
  s3dTypeMap.emplace(KOLVString(L"Pipe"), earlier.get());
  testing::internal::CaptureStdout();
  KOLVAdvMergeReader reader(s3dTypeMap, componentClassMap);
  const int result = reader.Load(
      KOLVFilePath(KOLVString((dir_.path() / "missing.xml").string().c_str(), "UTF-8")));
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, -1);
  EXPECT_EQ(output.rfind(kReportStart, 0), 0u) << output;
  ASSERT_EQ(s3dTypeMap.size(), 1u);
  EXPECT_EQ(s3dTypeMap.begin()->second, earlier.get());
  EXPECT_TRUE(componentClassMap.empty());
}

#if !defined(_WIN32)
// The report on standard output is one line of message whatever the path holds: a line feed
// in a path, which the parser's message quotes, cannot forge a line, nor an escape sequence
// drive the host's terminal.
TEST_F(ReaderTest, RefusalReportShowsControlCharactersEscaped) {
  const std::string forged = (dir_.path() / "no\nforged.xml:1:1: error: X").string();
  const Outcome missing = LoadPath(forged);
  EXPECT_EQ(missing.result, -1);
  EXPECT_NE(missing.output.find("no\\x0Aforged.xml:1:1: error: X"), std::string::npos)
      << missing.output;
  EXPECT_EQ(std::count(missing.output.begin(), missing.output.end(), '\n'), 2) << missing.output;

  const Outcome title = LoadPath((dir_.path() / "\x1B]0;title\x07.xml").string());
  EXPECT_EQ(title.output.find('\x1B'), std::string::npos) << title.output;
  EXPECT_NE(title.output.find("\\x1B]0;title\\x07.xml"), std::string::npos) << title.output;
}

// Escaped, a message grows up to four times; the line between the report's two line ends
// still holds at most 127 characters, cut between escapes, never inside one.
TEST_F(ReaderTest, RefusalReportFitsItsLine) {
  const Outcome missing = LoadPath((dir_.path() / std::string(100, '\x01')).string());
  ASSERT_EQ(missing.output.rfind(kReportStart, 0), 0u) << missing.output;
  const std::string line =
      missing.output.substr(kReportStart.size(), missing.output.size() - kReportStart.size() - 1);
  EXPECT_EQ(missing.output.back(), '\n');
  EXPECT_LE(line.size(), 127u) << line;
  EXPECT_GT(line.size(), 120u) << line;
  EXPECT_TRUE(std::regex_search(line, std::regex("(\\\\x01)+$"))) << line;
}
#endif

// A reader loads once; a copy of a used reader is used too, a copy of a fresh one is not.
TEST_F(ReaderTest, ReaderLoadsOnce) {
  const std::string path = Write("Advanced_Merge.xml", Set(kTwoRules));
  const KOLVFilePath file(KOLVString(path.c_str(), "UTF-8"));
  KOLVAdvMergeRuleMap s3dTypeMap, componentClassMap;
  KOLVAdvMergeReader reader(s3dTypeMap, componentClassMap);
  const KOLVAdvMergeReader freshCopy(reader);
  EXPECT_TRUE(reader.IsValid());
  EXPECT_EQ(reader.Load(file), 2);
  EXPECT_TRUE(reader.IsValid());
  KOLVAdvMergeReader usedCopy(reader);
  EXPECT_EQ(reader.Load(file), -1);
  EXPECT_EQ(usedCopy.Load(file), -1);
  EXPECT_EQ(TakeContents(s3dTypeMap).size(), 1u);
  EXPECT_EQ(TakeContents(componentClassMap).size(), 1u);

  KOLVAdvMergeReader copyOfFresh(freshCopy);
  EXPECT_EQ(copyOfFresh.Load(file), 2);
  EXPECT_EQ(TakeContents(s3dTypeMap).size(), 1u);
  EXPECT_EQ(TakeContents(componentClassMap).size(), 1u);

  // A load that the file refused used the reader all the same.
  KOLVAdvMergeReader refused(s3dTypeMap, componentClassMap);
  testing::internal::CaptureStdout();
  EXPECT_EQ(refused.Load(KOLVFilePath(KOLVString((path + ".missing").c_str(), "UTF-8"))), -1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(refused.Load(file), -1);
  EXPECT_TRUE(s3dTypeMap.empty());

  // So did one whose path was too long to open.
  KOLVAdvMergeReader longPath(s3dTypeMap, componentClassMap);
  const std::string tooLong = dir_.path().string() + "/" + std::string(256, 'r') + ".xml";
  EXPECT_EQ(longPath.Load(KOLVFilePath(KOLVString(tooLong.c_str(), "UTF-8"))), -1);
  EXPECT_EQ(longPath.Load(file), -1);
  EXPECT_TRUE(s3dTypeMap.empty());
}

// External entities are never read: read, each would add a rule. A reference to one fails
// the file; an entity that only the external DTD declares is left out, as the DTD is not read.
struct ExternalCase {
  const char* name;
  std::string doctype;
  int result;
  Contents s3dType;
};
const ExternalCase kExternal[] = {
    {"general entity", "<!DOCTYPE MergeSet [<!ENTITY rule SYSTEM \"rule.xml\">]>", -1, {}},
    {"parameter entity",
     "<!DOCTYPE MergeSet [<!ENTITY % ext SYSTEM \"rules.dtd\"> %ext;]>",
     -1,
     {}},
    {"entity of the external DTD",
     "<!DOCTYPE MergeSet SYSTEM \"rules.dtd\">",
     1,
     {{"A", "merge S3DType=A"}}},
};

// A rules file that refers to the entity `rule` under the given DOCTYPE, and beside it the
// entity file and the DTD that the DOCTYPE may name, each well-formed, so that a parser that
// read one would take a rule from it.
class ExternalFiles : public ReaderTest {
 protected:
  // Returns the rules file's path.
  std::string WriteFiles(const std::string& doctype) {
    Write("rule.xml", Merge("merge", S3D("FromEntity")));
    Write("rules.dtd", "<!ENTITY rule '" + Merge("merge", S3D("FromDTD")) + "'>");
    return Write("Advanced_Merge.xml", doctype + Set("&rule;" + Merge("merge", S3D("A"))));
  }
};

class ReadsNoExternalEntity : public ExternalFiles,
                              public testing::WithParamInterface<ExternalCase> {};

TEST_P(ReadsNoExternalEntity, ThatWouldAddARule) {
  const ExternalCase& c = GetParam();
  const Outcome outcome = LoadPath(WriteFiles(c.doctype));
  EXPECT_EQ(outcome.result, c.result);
  EXPECT_EQ(outcome.s3dType, c.s3dType);
  if (c.result == -1) {
    EXPECT_EQ(outcome.output.rfind(kReportStart, 0), 0u) << outcome.output;
  }
  EXPECT_TRUE(outcome.OpenedOnlyTheRulesFile());
}
INSTANTIATE_TEST_SUITE_P(Reader, ReadsNoExternalEntity, testing::ValuesIn(kExternal),
                         kolv_test::CaseNameOfRow());

// The same entities under a stock parser, with Xerces' default settings, which reads them: the
// watch that sees the reader open nothing but its rules file sees the parser open the entity
// file and the DTD beside it. (No external DTD here: Xerces 3.2 leaks a few bytes on every
// document that names one, which would fail this suite under the leak sanitizer.)
TEST_F(ExternalFiles, ThatAStockParserReadsAreSeenByTheWatch) {
  if (!kolv_test::OpenWatch::kSees) {
    GTEST_SKIP() << "what is opened is not watched on this platform";
  }
  const std::string path = WriteFiles(
      "<!DOCTYPE MergeSet [<!ENTITY rule SYSTEM \"rule.xml\"><!ENTITY % ext SYSTEM "
      "\"rules.dtd\"> %ext;]>");
  const KOLVXercesInit platform;
  std::vector<std::string> opened;
  {
    const kolv_test::OpenWatch watch;
    xercesc::SAXParser parser;
    parser.parse(path.c_str());
    opened = watch.Opened();
  }
  for (const fs::path& named : {dir_.path() / "rule.xml", dir_.path() / "rules.dtd"}) {
    EXPECT_NE(std::find(opened.begin(), opened.end(), named.string()), opened.end())
        << named << " not in " << testing::PrintToString(opened);
  }
  EXPECT_FALSE(kolv_test::OpenedExactly(opened, {path}));
}

using kolv_test::LoopbackListener;

// Each row's text names resources on the listener at `url` (a folder URL ending in "/").
struct NetworkCase {
  const char* name;
  std::string (*text)(const std::string& url);
  int result;
};
const NetworkCase kNetwork[] = {
    {"external DTD",
     [](const std::string& url) {
       return "<!DOCTYPE MergeSet SYSTEM \"" + url + "rules.dtd\">" + Set(Merge("merge", S3D("A")));
     },
     1},
    {"general entity",
     [](const std::string& url) {
       return "<!DOCTYPE MergeSet [<!ENTITY e SYSTEM \"" + url + "e.xml\">]>" +
              Set("&e;" + Merge("merge", S3D("A")));
     },
     -1},
    {"parameter entity",
     [](const std::string& url) {
       return "<!DOCTYPE MergeSet [<!ENTITY % e SYSTEM \"" + url + "e.dtd\"> %e;]>" +
              Set(Merge("merge", S3D("A")));
     },
     -1},
    {"XInclude",
     [](const std::string& url) {
       return "<MergeSet xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"" + url +
              "more.xml\"/>" + Merge("merge", S3D("A")) + "</MergeSet>";
     },
     1},
    {"schema location",
     [](const std::string& url) {
       return "<MergeSet xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xsi:noNamespaceSchemaLocation=\"" +
              url + "rules.xsd\">" + Merge("merge", S3D("A")) + "</MergeSet>";
     },
     1},
};

class OpensNoNetworkResource : public ReaderTest,
                               public testing::WithParamInterface<NetworkCase> {};

TEST_P(OpensNoNetworkResource, NamedInTheFile) {
  LoopbackListener listener;
  const Outcome outcome = LoadText(GetParam().text(listener.Url("")));
  EXPECT_EQ(outcome.result, GetParam().result);
  EXPECT_EQ(listener.Connections(), 0);
  EXPECT_TRUE(outcome.OpenedOnlyTheRulesFile());
}
INSTANTIATE_TEST_SUITE_P(Reader, OpensNoNetworkResource, testing::ValuesIn(kNetwork),
                         kolv_test::CaseNameOfRow());

// The control of the cases above: a connection to the listener is counted, so their count of 0
// means that nothing connected.
TEST(LoopbackListenerControl, CountsAConnection) {
  LoopbackListener listener;
  ASSERT_TRUE(listener.ConnectOnce());
  EXPECT_EQ(listener.Connections(), 1);
}

// The path names a local file and nothing else: a URL is not fetched, and a path that is
// not a regular file (a directory, a device that never ends) is refused with the report.
struct LocalOnlyCase {
  const char* name;
  std::string (*path)(const fs::path& directory, const LoopbackListener& listener);
};
const LocalOnlyCase kLocalOnly[] = {
    {"URL", [](const fs::path&,
               const LoopbackListener& listener) { return listener.Url("Advanced_Merge.xml"); }},
    {"directory",
     [](const fs::path& directory, const LoopbackListener&) { return directory.string(); }},
#if defined(_WIN32)
    {"device", [](const fs::path&, const LoopbackListener&) { return std::string("NUL"); }},
#else
    {"endless device",
     [](const fs::path&, const LoopbackListener&) { return std::string("/dev/zero"); }},
    {"named pipe without a writer",
     [](const fs::path& directory, const LoopbackListener&) {
       const fs::path pipe = directory / "pipe.xml";
       return mkfifo(pipe.c_str(), 0600) == 0 ? pipe.string() : std::string("mkfifo failed");
     }},
    {"symbolic link loop",
     [](const fs::path& directory, const LoopbackListener&) {
       const fs::path loop = directory / "loop.xml";
       return kolv_test::MakeHostileFile(kolv_test::HostileFile::kSymlinkLoop, loop)
                  ? loop.string()
                  : std::string("symlink failed");
     }},
#endif
};

class OpensTheRulesFileAsALocalFileOnly : public ReaderTest,
                                          public testing::WithParamInterface<LocalOnlyCase> {};

TEST_P(OpensTheRulesFileAsALocalFileOnly, RefusingAnyOther) {
  LoopbackListener listener;
  const Outcome outcome = LoadPath(GetParam().path(dir_.path(), listener));
  EXPECT_EQ(outcome.result, -1);
  EXPECT_EQ(outcome.output.rfind(kReportStart, 0), 0u) << outcome.output;
  EXPECT_EQ(listener.Connections(), 0);
  EXPECT_TRUE(outcome.OpenedOnlyTheRulesFile());
}
INSTANTIATE_TEST_SUITE_P(Reader, OpensTheRulesFileAsALocalFileOnly, testing::ValuesIn(kLocalOnly),
                         kolv_test::CaseNameOfRow());

#if !defined(_WIN32)
// The host string turns a byte that is not UTF-8 into U+FFFD: the path then names the file
// beside it whose name holds U+FFFD. The repaired path is refused, with the report, and
// nothing is opened; a path that really holds U+FFFD names its own file, which loads.
struct TwinCase {
  const char* name;
  bool loadTwin;  // load the file named with U+FFFD rather than the one named in Latin-1
};

void PrintTo(const TwinCase& c, std::ostream* os) {
  *os << c.name;
}

class NonUtf8PathIsNotLoadedAsItsReplacementTwin : public ReaderTest,
                                                   public testing::WithParamInterface<TwinCase> {};

TEST_P(NonUtf8PathIsNotLoadedAsItsReplacementTwin, ButTheTwinLoads) {
  const std::string latin1 = Write("R\xE8gles.xml", Set(Merge("merge", S3D("Latin1"))));
  const std::string twin = Write("R\xEF\xBF\xBDgles.xml", Set(Merge("merge", S3D("Twin"))));
  const Outcome outcome = LoadPath(GetParam().loadTwin ? twin : latin1);
  if (GetParam().loadTwin) {
    EXPECT_EQ(outcome.result, 1);
    ASSERT_EQ(outcome.s3dType.size(), 1u);
    EXPECT_EQ(outcome.s3dType.begin()->first, "Twin");
    EXPECT_EQ(outcome.output, "");
    EXPECT_TRUE(kolv_test::OpenedExactly(outcome.opened, {twin}));
    return;
  }
  EXPECT_EQ(outcome.result, -1);
  EXPECT_TRUE(outcome.s3dType.empty());
  EXPECT_EQ(outcome.output,
            kReportStart + "the path is not UTF-8, so it may name another file: not opened\n");
  EXPECT_TRUE(kolv_test::OpenedExactly(outcome.opened, {}));
}

INSTANTIATE_TEST_SUITE_P(Reader, NonUtf8PathIsNotLoadedAsItsReplacementTwin,
                         testing::Values(TwinCase{"Latin-1 byte", false},
                                         TwinCase{"replacement character", true}),
                         kolv_test::CaseNameOfRow());

// A file swapped for a named pipe between any two steps of a load: each load must return, with
// the file's rules or refused. The loads run in a child process that the test ends, failing,
// when they do not finish in time, so that a load that blocks fails the test instead of hanging.
TEST_F(ReaderTest, NeverWaitsOnANamedPipeSwappedInForTheFile) {
  const fs::path path = dir_.path() / "Advanced_Merge.xml";
  const std::string rules = Set(kTwoRules);
  std::ofstream(path, std::ios::binary) << rules;
  std::cout.flush();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The reports of refused loads are not this test's output.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
      _exit(3);
    }
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
      const fs::path regular = dir_.path() / "regular.tmp", pipe = dir_.path() / "pipe.tmp";
      while (!stop) {
        std::ofstream(regular, std::ios::binary) << rules;
        std::rename(regular.c_str(), path.c_str());
        mkfifo(pipe.c_str(), 0600);
        std::rename(pipe.c_str(), path.c_str());
      }
    });
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (int i = 0; i < 500 && std::chrono::steady_clock::now() < end; ++i) {
      KOLVAdvMergeRuleMap s3dTypeMap, componentClassMap;
      const int result = KOLVAdvMergeReader(s3dTypeMap, componentClassMap)
                             .Load(KOLVFilePath(KOLVString(path.string().c_str(), "UTF-8")));
      if (result != -1 && result != 2) {
        status = 4;
      }
      TakeContents(s3dTypeMap);
      TakeContents(componentClassMap);
    }
    stop = true;
    swapper.join();
    _exit(status);
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      FAIL() << "a load waited on the named pipe swapped in for the rules file";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "4: a load returned neither the count nor -1";
}
#endif

// A file beyond the size limit is refused before a byte of it is read: this one, sparse, would
// take the parser seconds and gigabytes to refuse at its first byte.
TEST_F(ReaderTest, RefusesAFileLargerThanTheLimitUnread) {
  const std::string path = Write("Advanced_Merge.xml", "");
  fs::resize_file(path, std::uintmax_t{4} << 30);
  const Outcome outcome = LoadPath(path);
  EXPECT_EQ(outcome.result, -1);
  EXPECT_EQ(outcome.output, kReportStart +
                                "the rules file is larger than 2 MiB, the most a rules file "
                                "may take\n");
  EXPECT_TRUE(outcome.OpenedOnlyTheRulesFile());
}

// The path is UTF-8 whatever the locale: a folder name outside ASCII still loads in the C
// locale, whose code page is ASCII.
TEST_F(ReaderTest, PathOutsideAsciiLoadsInTheCLocale) {
  const fs::path folder = dir_.path() / fs::u8path(u8"R\u00e8gles \u2013 \u8a2d\u5b9a");
  fs::create_directories(folder);
  const std::string path = (folder / "Advanced_Merge.xml").u8string();
  std::ofstream(fs::u8path(path), std::ios::binary) << Set(kTwoRules);
  EXPECT_EQ(LoadPath(path).result, 2);
}

// The largest resident size (on Windows: working set) of this process so far, in MB; -1 where
// it cannot be asked.
long PeakResidentMegabytes() {
#if defined(_WIN32)
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
    return -1;
  }
  return static_cast<long>(counters.PeakWorkingSetSize / (1024 * 1024));
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
#endif
}

// Ten entities, each referring ten times to the one before, so that the last expands to 10^9
// times the value of the first. `reference(i)` writes a reference to entity i.
std::string TenfoldEntities(const std::string& declare, const std::string& first,
                            std::string (*reference)(int i)) {
  std::string entities = "<!ENTITY " + declare + "0 \"" + first + "\">";
  for (int i = 1; i <= 9; ++i) {
    std::string tens;
    for (int j = 0; j < 10; ++j) {
      tens += reference(i - 1);
    }
    entities += "<!ENTITY " + declare + std::to_string(i) + " \"" + tens + "\">";
  }
  return entities;
}
std::string Laughs() {
  return TenfoldEntities("l", "lol", [](int i) { return "&l" + std::to_string(i) + ";"; });
}

// Each bomb expands a short file into gigabytes unless the parser is bounded, or makes it
// gather at full size what would take it seconds and hundreds of megabytes; each must fail
// with the parser's report (naming the bound or the reason, where one is given) and nothing
// filed. Time and peak memory are printed, not checked.
struct BombCase {
  const char* name;
  std::string (*text)();
  const char* reason = "";  // in the report
};
const BombCase kBombs[] = {
    {"billion laughs",
     [] { return "<!DOCTYPE MergeSet [" + Laughs() + "]>" + Set(Merge("merge", S3D("&l9;"))); }},
    {"quadratic blow-up in an attribute",
     [] {
       std::string references;
       for (int i = 0; i < 40000; ++i) {
         references += "&big;";
       }
       return "<!DOCTYPE MergeSet [<!ENTITY big \"" + std::string(20000, 'x') + "\">]>" +
              Set(Merge("merge", S3D(references)));
     }},
    {"expansion in an ATTLIST default",
     [] {
       return "<!DOCTYPE MergeSet [" + Laughs() + "<!ATTLIST Selection S3DType CDATA \"&l9;\">]>" +
              Set(Merge("merge", "<Selection/>"));
     }},
    {"parameter-entity fan-out",
     [] {
       const std::string fanOut = TenfoldEntities(
           "% p", "<!-- x -->", [](int i) { return "&#37;p" + std::to_string(i) + ";"; });
       return "<!DOCTYPE MergeSet [" + fanOut + "%p9;]>" + Set(Merge("merge", S3D("A")));
     }},
    {"a 1 MB entity referenced 999 times in content",
     [] { return kolv_generated::EntityReferences(std::string(1 << 20, 'x'), 999); },
     "more than 1048576 characters of text produced by entity references"},
    {"an entity's element with 150,000 attributes",
     [] { return kolv_generated::EntityReferences(kolv_generated::StartTagOf(150000), 1); },
     "more than 64 attributes on one element"},
    {"empty elements up to the size limit",
     [] { return kolv_generated::RuleAmong("<x/>", 520000); }, "more than 131072 elements"},
    {"EBCDIC, an element with 150,000 attributes",
     [] { return kolv_generated::Ebcdic(kolv_generated::ManyAttributes(150000)); },
     "an encoding rules files are not read in"},
    {"UTF-32, an element with 40,000 attributes",
     [] { return kolv_generated::Utf32LE(kolv_generated::ManyAttributes(40000)); },
     "an encoding rules files are not read in"},
    {"a 30 MB comment",
     [] { return kolv_generated::RuleAmong("<!--" + std::string(30000000, 'c') + "-->", 1); },
     "larger than 2 MiB"},
};

class RefusesEntityBomb : public ReaderTest, public testing::WithParamInterface<BombCase> {};

TEST_P(RefusesEntityBomb, WithTheParsersReport) {
  const std::string text = GetParam().text();
  const auto start = std::chrono::steady_clock::now();
  const Outcome outcome = LoadText(text);
  const std::chrono::duration<double, std::milli> elapsed =
      std::chrono::steady_clock::now() - start;
  std::cout << GetParam().name << ": " << elapsed.count()
            << " ms, peak resident size of the run so far " << PeakResidentMegabytes() << " MB\n";
  EXPECT_EQ(outcome.result, -1);
  EXPECT_TRUE(outcome.s3dType.empty());
  EXPECT_EQ(outcome.output.rfind(kReportStart, 0), 0u) << outcome.output;
  EXPECT_NE(outcome.output.find(GetParam().reason), std::string::npos) << outcome.output;
  EXPECT_TRUE(outcome.OpenedOnlyTheRulesFile());
}
INSTANTIATE_TEST_SUITE_P(Reader, RefusesEntityBomb, testing::ValuesIn(kBombs),
                         kolv_test::CaseNameOfRow());

// The bounds leave legitimate entity use alone: as many references as the expansion limit
// allows, each costing the parser a reader of its own.
TEST_F(ReaderTest, LoadsEntityReferencesUpToTheExpansionLimit) {
  std::string merges;
  for (int i = 0; i < 999; ++i) {
    merges += Merge("merge", S3D("&pipe;" + std::to_string(i)));
  }
  const Outcome outcome =
      LoadText("<!DOCTYPE MergeSet [<!ENTITY pipe \"PipeComponent\">]>" + Set(merges));
  EXPECT_EQ(outcome.result, 999);
  EXPECT_EQ(outcome.s3dType.size(), 999u);
  EXPECT_EQ(outcome.s3dType.count("PipeComponent998"), 1u);
  EXPECT_EQ(outcome.output, "");
}

// References are bounded by the text they make, not by their number: each of 1,001 rules
// names its key through a short entity, which Xerces' default count would have stopped at
// 1,000, as would a count of a thousand expansions; the same rules with the references in
// content around them load alike.
TEST_F(ReaderTest, LoadsMoreEntityReferencesThanAThousand) {
  std::string merges;
  for (int i = 0; i < 1001; ++i) {
    merges += Merge("merge", S3D("&pipe;" + std::to_string(i))) + "<Note>&pipe;</Note>";
  }
  const Outcome outcome = LoadText("<!DOCTYPE MergeSet [<!ENTITY pipe \"Pipe\">]>" + Set(merges));
  EXPECT_EQ(outcome.result, 1001);
  EXPECT_EQ(outcome.s3dType.size(), 1001u);
  EXPECT_EQ(outcome.s3dType.count("Pipe1000"), 1u);
  EXPECT_EQ(outcome.output, "");
}

// A path must be opened whole: cut to 255 bytes it would name another file, made here with
// rules in it.
TEST_F(ReaderTest, RefusesPathsLongerThan255Bytes) {
  const std::string directory = dir_.path().string() + "/";
  ASSERT_LT(directory.size(), 200u);
  const std::string longest = directory + std::string(255 - directory.size() - 4, 'r') + ".xml";
  ASSERT_EQ(longest.size(), 255u);
  std::ofstream(longest, std::ios::binary) << Set(kTwoRules);
  EXPECT_EQ(LoadPath(longest).result, 2);

  std::ofstream(longest + "x", std::ios::binary) << Set(kTwoRules);
  const Outcome tooLong = LoadPath(longest + "x");
  EXPECT_EQ(tooLong.result, -1);
  EXPECT_TRUE(tooLong.s3dType.empty());
  EXPECT_EQ(tooLong.output, "");
}

}  // namespace
