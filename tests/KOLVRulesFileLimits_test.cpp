// The limits of the rules-file format and the check of its bytes: hostile rules files, each
// written by the test just past the bound or at the fault that refuses it, next to the largest
// file that each bound still lets through, which must load exactly as before (the same count
// and warnings). A refused file gives -1, files nothing and reports the fault with its line.
// Either way the load opens the rules file once and nothing else.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "CaseName.h"
#include "GeneratedRulesFiles.h"
#include "KOLVAdvMerge.h"
#include "KOLVAdvMergeReader.h"
#include "KOLVFilePath.h"
#include "KOLVRulesFileLimits.h"
#include "KOLVString.h"
#include "KOLVWarningCollector.h"
#include "OpenWatch.h"
#include "TestEnvironment.h"

namespace {

using namespace kolv_generated;
using Limits = KOLVRulesFileLimits;

struct Case {
  const char* name;
  std::string text;
  int result;            // what Load returns
  std::size_t filed;     // rules in the two maps
  std::size_t warnings;  // warnings fired for the host
  std::string report;    // in the standard-output report; empty for none
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << c.name;
}

std::string Set(const std::string& body) {
  return "<MergeSet>" + body + "</MergeSet>";
}

std::string Limit(std::uint64_t limit, const char* what) {
  return "more than " + std::to_string(limit) + " " + what + " at line ";
}

// A DOCTYPE whose entities, each ten of the one before, expand to 10^7 characters in the
// default of an attribute of Selection: a few hundred bytes within every bound.
std::string TenfoldDefault() {
  std::string entities = "<!ENTITY e0 \"0123456789\">";
  for (int i = 1; i <= 6; ++i) {
    std::string tens;
    for (int j = 0; j < 10; ++j) {
      tens += "&e" + std::to_string(i - 1) + ";";
    }
    entities += "<!ENTITY e" + std::to_string(i) + " \"" + tens + "\">";
  }
  return "<!DOCTYPE MergeSet [" + entities + "<!ATTLIST Selection S3DType CDATA \"&e6;\">]>" +
         Set("<Merge><Operation Action=\"merge\"/><Selection/></Merge>");
}

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) {
    repeated += text;
  }
  return repeated;
}

// A rule and an element whose attribute holds `references` references to an entity of
// `characters` characters.
std::string AttributeEntityReferences(int characters, int references) {
  return "<!DOCTYPE MergeSet [<!ENTITY e \"" + std::string(characters, 'x') + "\">]><MergeSet>" +
         kRule + "<x a=\"" + Repeated("&e;", references) + "\"/></MergeSet>";
}

// The names of the one rule of kRule and its MergeSet: MergeSet, Merge, Operation, Action,
// Selection, S3DType.
constexpr std::uint64_t kRuleNames = 6;
const std::string kF5 = "\xF5\x80\x80\x80";
const std::string kUtf16Rule =
    "<MergeSet><Merge><Operation Action=\"merge\"/><Selection S3DType=\"P";

const Case kCases[] = {
    // Attributes on one element ("Extra" under the rule).
    {"attributes at the limit", ManyAttributes(Limits::kMaxAttributesPerElement), 1, 1, 0, ""},
    {"attributes past the limit", ManyAttributes(Limits::kMaxAttributesPerElement + 1), -1, 0, 0,
     Limit(Limits::kMaxAttributesPerElement, "attributes on one element") + "1"},
    // Distinct names: the rule's, "x" and the attributes' own.
    {"distinct attribute names at the limit",
     DistinctAttributeNames(Limits::kMaxDistinctNames - kRuleNames - 1), 1, 1, 0, ""},
    {"distinct attribute names past the limit",
     DistinctAttributeNames(Limits::kMaxDistinctNames - kRuleNames), -1, 0, 0,
     Limit(Limits::kMaxDistinctNames, "distinct element and attribute names") + "1"},
    {"distinct element names at the limit",
     DistinctElementNames(Limits::kMaxDistinctNames - kRuleNames), 1, 1, 0, ""},
    {"distinct element names past the limit",
     DistinctElementNames(Limits::kMaxDistinctNames - kRuleNames + 1), -1, 0, 0,
     Limit(Limits::kMaxDistinctNames, "distinct element and attribute names") + "1"},
    {"many elements of one name", RuleAmong("<x a=\"\"/>", 20000), 1, 1, 0, ""},
    // Declarations in the DOCTYPE.
    {"element declarations at the limit", ElementDeclarations(Limits::kMaxDoctypeDeclarations), 1,
     1, 0, ""},
    {"element declarations past the limit",
     ElementDeclarations(Limits::kMaxDoctypeDeclarations + 1), -1, 0, 0,
     Limit(Limits::kMaxDoctypeDeclarations, "declarations in the DOCTYPE") + "1"},
    {"entity declarations past the limit", EntityDeclarations(Limits::kMaxDoctypeDeclarations + 1),
     -1, 0, 0, Limit(Limits::kMaxDoctypeDeclarations, "declarations in the DOCTYPE") + "1"},
    // Nesting: the MergeSet holds the rule and the nested elements.
    {"nesting at the limit", DeepNesting(Limits::kMaxNestingDepth - 1), 1, 1, 0, ""},
    {"nesting past the limit", DeepNesting(Limits::kMaxNestingDepth), -1, 0, 0,
     Limit(Limits::kMaxNestingDepth, "elements nested in each other") + "1"},
    {"many siblings, each empty", RuleAmong("<e/>", 20000), 1, 1, 0, ""},
    // Elements: the MergeSet, the rule's three and the empty ones.
    {"elements at the limit", RuleAmong("<e/>", Limits::kMaxElements - 4), 1, 1, 0, ""},
    {"elements past the limit", RuleAmong("<e/>", Limits::kMaxElements - 3), -1, 0, 0,
     Limit(Limits::kMaxElements, "elements") + "1"},
    // The largest ordinary file: as many rules as fit the size limit.
    {"ordinary rules up to the size limit", RulesFile(16000), 16000, 16000, 0, ""},
    // Text produced by entity references, and the start tags in entities' values.
    {"entity text at the limit", EntityReferences(std::string(2048, 'x'), 512), 1, 1, 0, ""},
    {"entity text past the limit", EntityReferences(std::string(2049, 'x'), 512), -1, 0, 0,
     Limit(Limits::kMaxEntityText, "characters of text produced by entity references") + "1"},
    // References in attribute values are counted by the text they make there too.
    {"entity text in an attribute at the limit", AttributeEntityReferences(2048, 512), 1, 1, 0, ""},
    {"entity text in an attribute past the limit", AttributeEntityReferences(2049, 512), -1, 0, 0,
     Limit(Limits::kMaxEntityText, "characters of text produced by entity references") + "1"},
    // Character references and the predefined entities write their text in the file itself.
    {"entity text at the limit beside character references",
     "<!DOCTYPE MergeSet [<!ENTITY e \"" + std::string(2048, 'x') + "\">]><MergeSet>" + kRule +
         "<x a=\"" + Repeated("&e;", 512) + "\" b=\"&lt;&amp;&#65;&#x1F600;&quot;\"/></MergeSet>",
     1, 1, 0, ""},
    {"entity text in content and attributes past the limit",
     "<!DOCTYPE MergeSet [<!ENTITY e \"" + std::string(1024, 'x') + "\">]><MergeSet>" + kRule +
         "<x a=\"" + Repeated("&e;", 512) + "\">" + Repeated("&e;", 513) + "</x></MergeSet>",
     -1, 0, 0, Limit(Limits::kMaxEntityText, "characters of text produced by entity references")},
    {"references in attribute values beyond the old count of 1,000",
     "<!DOCTYPE MergeSet [<!ENTITY e \"abcd\">]><MergeSet>" + kRule + "<x a=\"" +
         Repeated("&e;", 5000) + "\" b=\"&amp;&#x1F600;&lt;\"/></MergeSet>",
     1, 1, 0, ""},
    {"attributes in an entity at the limit",
     EntityReferences(StartTagOf(Limits::kMaxAttributesPerElement), 1), 1, 1, 0, ""},
    {"attributes in an entity past the limit",
     EntityReferences(StartTagOf(Limits::kMaxAttributesPerElement + 1), 1), -1, 0, 0,
     Limit(Limits::kMaxAttributesPerElement, "attributes on one element") + "1"},
    {"a parameter entity that looks like a start tag",
     "<!DOCTYPE MergeSet [<!ENTITY % p \"" + StartTagOf(Limits::kMaxAttributesPerElement + 1) +
         "\">]>" + Set(kRule),
     1, 1, 0, ""},
    // Nested MergeSets: each rule is read once per MergeSet around it and counted each time;
    // every reading after the first meets its own key.
    {"MergeSet nesting at the limit", NestedMergeSets(Limits::kMaxMergeSetNesting), 10, 4, 6, ""},
    {"MergeSet nesting past the limit", NestedMergeSets(Limits::kMaxMergeSetNesting + 1), -1, 0, 0,
     Limit(Limits::kMaxMergeSetNesting, "MergeSet elements nested in each other") + "1"},
    // What no rule reads is not kept, and changes nothing.
    {"comments", RuleAmong("<!-- a comment -->\n", 1000), 1, 1, 0, ""},
    {"processing instructions", RuleAmong("<?target data?>", 1000), 1, 1, 0, ""},
    {"text and CDATA", RuleAmong("text<![CDATA[<Merge>]]>\n  ", 1000), 1, 1, 0, ""},

    // The memory cap stays behind the bounds, for what they do not foresee: entities expanded
    // into an attribute default.
    {"more parser memory than the file's size allows", TenfoldDefault(), -1, 0, 0,
     "the rules file needs more parser memory than allowed for its size\n"},

    // Bytes that are not what their encoding says.
    {"F5 lead byte in an attribute name",
     Set("<Merge><Operation Action=\"merge\"/><Selection S3D" + kF5 + "Type=\"Pipe\"/></Merge>"),
     -1, 0, 0,
     "a byte that never occurs in UTF-8 (F5 to FF): save the file as UTF-8 or declare its "
     "encoding at line 1, column 59"},
    {"F5 lead byte in an Action value",
     Set("<Merge>\n<Operation Action=\"disc" + kF5 +
         "ard\"/><Selection S3DType=\"Pipe\"/></Merge>"),
     -1, 0, 0, "at line 2, column 24"},
    {"NUL bytes inside the root element", "<MergeSet>" + kRule + std::string(4096, '\0'), -1, 0, 0,
     "a NUL byte, which no XML document may hold at line 1, column 80"},
    {"NUL bytes, then markup", Set(kRule) + std::string(2, '\0') + "<x/>", -1, 0, 0,
     "a NUL byte, which no XML document may hold at line 1, column 91"},
    {"Latin-1 bytes undeclared", Set(kRule) + "<!-- caf\xE9 -->", -1, 0, 0,
     "an incomplete UTF-8 sequence"},
    {"Latin-1 bytes under a UTF-8 byte order mark",
     "\xEF\xBB\xBF" + Declared("ISO-8859-1", Set(kRule) + "<!-- caf\xE9 -->"), -1, 0, 0,
     "an incomplete UTF-8 sequence"},
    {"UTF-16 with an unpaired surrogate", Utf16LE(kUtf16Rule, {0xD800}, "\"/></Merge></MergeSet>"),
     -1, 0, 0, "an unpaired UTF-16 surrogate at line 1, column 66"},
    {"UTF-16 of odd length, cut in the root", Utf16LE("<MergeSet>" + kRule) + "x", -1, 0, 0,
     "odd length"},
    {"UTF-32 with an unpaired surrogate", Utf32LE(kUtf16Rule, {0xD800}, "\"/></Merge></MergeSet>"),
     -1, 0, 0, "an encoding rules files are not read in (UCS-4, EBCDIC, UTF-7, ISO-2022)"},
    {"EBCDIC past the attribute limit",
     Ebcdic(ManyAttributes(Limits::kMaxAttributesPerElement + 1)), -1, 0, 0,
     "an encoding rules files are not read in (UCS-4, EBCDIC, UTF-7, ISO-2022)"},

    // Bytes that are odd but read with every rule intact: they load, and the host is warned
    // (the checker's findings are the reader test's).
    {"NUL bytes after the root element", Set(kRule) + std::string(4096, '\0'), 1, 1, 1, ""},
    {"UTF-16 padded with U+0000", Utf16LE(Set(kRule)) + std::string(2, '\0'), 1, 1, 1, ""},
    {"UTF-16 of odd length", Utf16LE(Set(kRule)) + "x", 1, 1, 1, ""},
    {"UTF-16 declared over UTF-8 bytes", Declared("UTF-16", Set(kRule)), 1, 1, 1, ""},
    {"UCS-2 declared over UTF-8 bytes", Declared("UCS-2", Set(kRule)), 1, 1, 1, ""},
    {"UTF-8 byte order mark, UTF-16 declared", "\xEF\xBB\xBF" + Declared("UTF-16", Set(kRule)), 1,
     1, 1, ""},
    {"UTF-16 with its byte order mark", Utf16LE(Declared("UTF-16", Set(kRule))), 1, 1, 0, ""},
    {"UTF-8 byte order mark, UTF-8 declared", "\xEF\xBB\xBF" + Declared("UTF-8", Set(kRule)), 1, 1,
     0, ""},
    {"UTF-8 byte order mark, Latin-1 declared", "\xEF\xBB\xBF" + Declared("ISO-8859-1", Set(kRule)),
     1, 1, 1, ""},
    {"Latin-1 declared", Declared("ISO-8859-1", Set(kRule) + "<!-- caf\xE9 -->"), 1, 1, 0, ""},
};

class RulesFileLimitsTest : public testing::TestWithParam<Case> {
 protected:
  kolv_test::TemporaryDirectory dir_;
};

TEST_P(RulesFileLimitsTest, LoadsWithinTheBoundsAndRefusesPastThem) {
  const Case& c = GetParam();
  const std::filesystem::path path = dir_.path() / "Advanced_Merge.xml";
  WriteFile(path, c.text);

  KOLVAdvMergeRuleMap s3dTypeMap, componentClassMap;
  KOLVWarningCollector warnings;
  testing::internal::CaptureStdout();
  int result;
  std::vector<std::string> opened;
  {
    const kolv_test::OpenWatch watch;
    KOLVAdvMergeReader reader(s3dTypeMap, componentClassMap);
    result = reader.Load(KOLVFilePath(KOLVString(path.string().c_str(), "UTF-8")));
    opened = watch.Opened();
  }
  const std::string output = testing::internal::GetCapturedStdout();
  const std::size_t filed = s3dTypeMap.size() + componentClassMap.size();
  for (KOLVAdvMergeRuleMap* map : {&s3dTypeMap, &componentClassMap}) {
    for (auto& entry : *map) {
      delete entry.second;
    }
  }

  EXPECT_EQ(result, c.result);
  EXPECT_EQ(filed, c.filed);
  EXPECT_EQ(warnings.Messages().size(), c.warnings);
  EXPECT_TRUE(kolv_test::OpenedExactly(opened, {path.string()}));
  if (c.report.empty()) {
    EXPECT_EQ(output, "");
  } else {
    EXPECT_EQ(output.rfind("Exception message is: \n", 0), 0u) << output;
    EXPECT_NE(output.find(c.report), std::string::npos) << output;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, RulesFileLimitsTest, testing::ValuesIn(kCases),
                         kolv_test::CaseNameOfRow());

}  // namespace
