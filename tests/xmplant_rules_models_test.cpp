// End to end: xmplant-rules trying rules on plant models: the findings at each rule with the
// model's values, a plant of several models judged as one, models that cannot be read or are
// no plant model, and the usage of the model options.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CaseName.h"
#include "ProgramRun.h"
#include "TestEnvironment.h"
#include "XmplantRulesTest.h"

namespace {

using kolv_test::kExamples;
using kolv_test::kSampleRules;
using kolv_test::OneRule;
using kolv_test::ProgramRun;
using kolv_test::Quote;
using kolv_test::XmplantRulesTest;

// Rules tried on a model: each finding at its rule's Merge element (line 2, column 3), or at
// the selector or Exclusion that decides it, with the model's own values where they help. The
// sample model has S3DType and ComponentClass; the trial model (in the exchange schema) has no
// S3DType at all.
struct ModelFindingCase {
  // Becomes part of the test's name through the CaseNameOfRow() generator that each suite here is
  // instantiated with. gtest demands distinct test names within a suite, so two rows must not
  // share a name.
  const char* name;
  std::string rules;
  std::string model;                  // under examples/
  std::vector<std::string> findings;  // "code@line:column"
  // A fragment is enough: the test searches for it anywhere in the message, so the wording around
  // it may change without touching the row.
  const char* phrase;                 // in the first finding's message
};
// gtest finds this overload by argument-dependent lookup when it describes a parameter, so it has
// to stay in the namespace of the struct. Without it a failing row would be shown as the raw bytes
// of the struct.
void PrintTo(const ModelFindingCase& c, std::ostream* os) {
  *os << c.name;
}

class ModelFindings : public XmplantRulesTest,
                      public ::testing::WithParamInterface<ModelFindingCase> {
 protected:
  // gtest builds a new fixture object for each row, so the rules.xml of one row is not written
  // through the directory object of another.
  kolv_test::TemporaryDirectory directory_{"xmplant-rules-model"};
};

// Runs the same rules file four times: once as JSON for the exact places and the wording, then
// three times for the exit status alone. A finding from a model is a warning, so it changes the
// status under --strict only.
TEST_P(ModelFindings, PointAtTheRuleWithTheModelsValues) {
  const ModelFindingCase& c = GetParam();
  const std::string path = (directory_.path() / "rules.xml").string();
  // Binary mode keeps the line ends as the row wrote them. The unnamed stream is destroyed at the
  // end of this statement, which flushes and closes the file before the checker opens it.
  std::ofstream(path, std::ios::binary) << c.rules;
  const std::string model = "--model " + Quote(kExamples + "/" + c.model);

  const ProgramRun run = RunOn(path, model + " --json");
  const nlohmann::json document = Json(run);
  std::vector<std::string> findings;
  for (const auto& finding : document["findings"]) {
    findings.push_back(finding["code"].get<std::string>() + "@" + finding["line"].dump() + ":" +
                       finding["column"].dump());
  }
  // Comparing the whole list also catches a finding too many, one missing, or a changed order,
  // which a search for one code would let pass.
  EXPECT_EQ(findings, c.findings);
  // Has to be an ASSERT: the document is const, and reading element 0 of an empty const array is
  // undefined in nlohmann::json.
  ASSERT_FALSE(document["findings"].empty());
  const std::string message = document["findings"][0]["message"];
  EXPECT_NE(message.find(c.phrase), std::string::npos) << message;
  EXPECT_EQ(RunOn(path, model).status, 0);
  // Status 3 stands for findings under --strict. It differs from the 2 that the tests below expect
  // for an unreadable model or bad usage.
  EXPECT_EQ(RunOn(path, model + " --strict").status, 3);
  // The control run: the rules are clean by themselves, so the 3 above can come only from trying
  // them on the model.
  EXPECT_EQ(RunOn(path, "--strict").status, 0);  // without the model, nothing to find
}

INSTANTIATE_TEST_SUITE_P(
    XmplantRules, ModelFindings,
    ::testing::Values(
        ModelFindingCase{"key matches no item",
                         OneRule("merge", "<Selection ComponentClass=\"GateValv\"/>"),
                         "trial/PlantModel.xml",
                         {"matches-no-item@2:3"},
                         "did you mean \"GateValve\" (2 items)?"},
        ModelFindingCase{"no item has an S3DType",
                         OneRule("discard", "<Selection S3DType=\"Nozzle\"/>"),
                         "trial/PlantModel.xml",
                         {"matches-no-item@2:3"},
                         "(no item has an S3DType at all)"},
        ModelFindingCase{"generic attribute no item has",
                         OneRule("merge",
                                 "<Selection><ItemAttribute Name=\"ComponentClass\" "
                                 "Value=\"Reducer\"/><GenericAttribute Name=\"Insulation\" "
                                 "Value=\"Hot\"/></Selection>"),
                         "trial/PlantModel.xml",
                         {"selector-matches-nothing@4:70"},  // at the GenericAttribute,
                         "no item of the model has an attribute or generic attribute named "
                         "\"Insulation\""},
        // The element's own attribute is matched, a child element's attribute is not.
        ModelFindingCase{"value no keyed item has",
                         OneRule("collapse",
                                 "<Selection><ItemAttribute Name=\"ComponentClass\" "
                                 "Value=\"PipingNetworkSegment\"/><GenericAttribute "
                                 "Name=\"ComponentName\" Value=\"HV-1\"/></Selection>"),
                         "trial/PlantModel.xml",
                         {"selector-matches-nothing@4:83"},
                         "none of the 3 items with ComponentClass \"PipingNetworkSegment\" has "
                         "ComponentName=\"HV-1\""},
        ModelFindingCase{"exclusion never excludes",
                         OneRule("merge", "<Selection ComponentClass=\"Nozzle\"/>",
                                 "    <Exclusion><ItemAttribute Name=\"ComponentName\" "
                                 "Value=\"N9\"/></Exclusion>\n"),
                         "trial/PlantModel.xml",
                         {"exclusion-never-excludes@5:5"},  // at the Exclusion itself
                         "exclusion group 1 (line 5) of the rule keeps no item out of the 4 items"},
        ModelFindingCase{"exclusions keep out all",
                         OneRule("merge", "<Selection ComponentClass=\"Nozzle\"/>",
                                 "    <Exclusion><ItemAttribute Name=\"ComponentClass\" "
                                 "Value=\"Nozzle\"/></Exclusion>\n"),
                         "trial/PlantModel.xml",
                         {"excluded-all@2:3"},
                         "keep out every one of the 4 items it selects"},
        ModelFindingCase{"two rules select an item",
                         "<MergeSet>\n  <Merge>\n    <Operation Action=\"Merge\"/>\n"
                         "    <Selection ComponentClass=\"Nozzle\"/>\n  </Merge>\n"
                         "  <Merge>\n    <Operation Action=\"Collapse\"/>\n"
                         "    <Selection S3DType=\"Nozzle\"/>\n  </Merge>\n</MergeSet>\n",
                         "model/SamplePlant.xml",
                         {"rules-overlap@2:3"},
                         "also selects 5 items (the first P-101A-N1) that the collapse rule "
                         "under S3DType \"Nozzle\" at line 6 takes"}),
    kolv_test::CaseNameOfRow());

// Suggestions from the model: a selector's or an exclusion's value that no item has, where
// one value of the items it looks at is near enough to be what was meant and no other is as
// near. The model: four ball valves with the piping class 75HB13, one with 73HG12 and one
// with 75HB14; a gate valve, a vessel, and two nozzles, one with the shape MANHOLE_SHAPE.
const char* const kSuggestionModel = R"(<PlantModel>
  <PipingComponent ID="BV-1" ComponentClass="BallValve"><GenericAttribute Name="PipingClassCodeAssignmentClass" Value="75HB13"/></PipingComponent>
  <PipingComponent ID="BV-2" ComponentClass="BallValve"><GenericAttribute Name="PipingClassCodeAssignmentClass" Value="75HB13"/></PipingComponent>
  <PipingComponent ID="BV-3" ComponentClass="BallValve"><GenericAttributes><GenericAttribute Name="PipingClassCodeAssignmentClass" Value="75HB13"/></GenericAttributes></PipingComponent>
  <PipingComponent ID="BV-4" ComponentClass="BallValve" PipingClassCodeAssignmentClass="75HB13"/>
  <PipingComponent ID="BV-5" ComponentClass="BallValve"><GenericAttribute Name="PipingClassCodeAssignmentClass" Value="73HG12"/></PipingComponent>
  <PipingComponent ID="BV-6" ComponentClass="BallValve"><GenericAttribute Name="PipingClassCodeAssignmentClass" Value="75HB14"/></PipingComponent>
  <PipingComponent ID="GV-1" ComponentClass="GateValve"><GenericAttribute Name="PipingClassCodeAssignmentClass" Value="75HB31"/></PipingComponent>
  <Equipment ID="EQ-1" ComponentClass="Vessel"/>
  <Nozzle ID="Nozzle-18" ComponentClass="Nozzle"><GenericAttribute Name="Shape" Value="ROUND"/></Nozzle>
  <Nozzle ID="Nozzle-19" ComponentClass="Nozzle"><GenericAttribute Name="Shape" Value="MANHOLE_SHAPE"/></Nozzle>
</PlantModel>
)";

// Each row must lead to exactly one finding, so its rule may hold several wrong values only where
// the checker reports them together, as it does for the selectors of one exclusion.
struct SuggestionCase {
  const char* name;
  std::string rules;
  const char* code;        // of the one finding
  // Includes the closing question mark and the count of items, so a row pins where the message
  // stops as well as which value it offers.
  const char* suggestion;  // the message's end; null: it suggests nothing
};
void PrintTo(const SuggestionCase& c, std::ostream* os) {
  *os << c.name;
}

class ModelSuggestions : public XmplantRulesTest,
                         public ::testing::WithParamInterface<SuggestionCase> {
 protected:
  kolv_test::TemporaryDirectory directory_{"xmplant-rules-suggest"};
};

// A selection keyed on BallValve with the given piping class as its second condition. The value
// goes into the XML as it is, so it must not hold characters that XML would need escaped, such as
// a quote or an ampersand.
std::string PipingClass(const char* value) {
  return std::string(
             "<Selection><ItemAttribute Name=\"ComponentClass\" Value=\"BallValve\"/>"
             "<GenericAttribute "
             "Name=\"PipingClassCodeAssignmentClass\" Value=\"") +
         value + "\"/></Selection>";
}

// An exclusion line whose Shape is written with "-" where the model has "_". Whatever is passed as
// `more` lands inside the same Exclusion element and so joins its group as a further selector; an
// empty text leaves the shape alone. The line carries its own indent and line end, as OneRule's
// other exclusions do.
std::string ShapeExclusion(const char* more) {
  return std::string("    <Exclusion><GenericAttribute Name=\"Shape\" Value=\"MANHOLE-SHAPE\"/>") +
         more + "</Exclusion>\n";
}

// Writes both the rules and the model, then checks the single finding's code and the end of its
// message, or that the message offers nothing.
TEST_P(ModelSuggestions, NameTheOneNearestValueWithItsItems) {
  const SuggestionCase& c = GetParam();
  const std::string rules = (directory_.path() / "rules.xml").string();
  const std::string model = (directory_.path() / "model.xml").string();
  std::ofstream(rules, std::ios::binary) << c.rules;
  std::ofstream(model, std::ios::binary) << kSuggestionModel;

  const nlohmann::json document = Json(RunOn(rules, "--json --model " + Quote(model)));
  // Stops the row here when the count is off, since the lines below read element 0. The dumped
  // document shows what was found instead.
  ASSERT_EQ(document["findings"].size(), 1u) << document.dump(2);
  EXPECT_EQ(document["findings"][0]["code"].get<std::string>(), c.code);
  const std::string message = document["findings"][0]["message"];
  // A null must be handled before the std::string below is built from it, as constructing a string
  // from a null pointer is undefined.
  if (c.suggestion == nullptr) {
    EXPECT_EQ(message.find("did you mean"), std::string::npos) << message;
  } else {
    const std::string end = c.suggestion;
    // Guards the subtraction below: with a message shorter than the expected end, the unsigned
    // difference would wrap to a huge position and substr would throw instead of failing with the
    // message shown.
    ASSERT_GE(message.size(), end.size()) << message;
    // Compares the end rather than searching, so a second suggestion or other words after the
    // question mark fail the row.
    EXPECT_EQ(message.substr(message.size() - end.size()), end) << message;
  }
}

// The counts come from kSuggestionModel. "75HB13" is held by BV-1 to BV-4, once nested in
// GenericAttributes and once as an own attribute: 4 items. The attribute's name is held by the six
// ball valves and the gate valve: 7 items. "75HB1" is one character short of both "75HB13" and
// "75HB14", so neither may be offered.
INSTANTIATE_TEST_SUITE_P(
    XmplantRules, ModelSuggestions,
    ::testing::Values(
        // Only the ball valves count: the gate valve has "75HB31" itself.
        SuggestionCase{"two digits swapped", OneRule("merge", PipingClass("75HB31")),
                       "selector-matches-nothing",
                       "has PipingClassCodeAssignmentClass=\"75HB31\": did you mean \"75HB13\" "
                       "(4 items)?"},
        SuggestionCase{"in the wrong case", OneRule("merge", PipingClass("73hg12")),
                       "selector-matches-nothing", ": did you mean \"73HG12\" (1 item)?"},
        SuggestionCase{"two as near", OneRule("merge", PipingClass("75HB1")),
                       "selector-matches-nothing", nullptr},
        // BV-4 has it as an own attribute, the others as a generic one; the gate valve too.
        SuggestionCase{"a name one letter short",
                       OneRule("merge",
                               "<Selection><ItemAttribute Name=\"ComponentClass\" "
                               "Value=\"BallValve\"/><GenericAttribute "
                               "Name=\"PipingClassCodeAssignmentClas\" Value=\"75HB13\"/>"
                               "</Selection>"),
                       "selector-matches-nothing",
                       "named \"PipingClassCodeAssignmentClas\": did you mean "
                       "\"PipingClassCodeAssignmentClass\" (7 items)?"},
        SuggestionCase{"a name near none",
                       OneRule("merge",
                               "<Selection><ItemAttribute Name=\"ComponentClass\" "
                               "Value=\"BallValve\"/><GenericAttribute Name=\"Insulation\" "
                               "Value=\"Hot\"/></Selection>"),
                       "selector-matches-nothing", nullptr},
        SuggestionCase{"none near", OneRule("merge", PipingClass("XX")), "selector-matches-nothing",
                       nullptr},
        SuggestionCase{"the key misspelt in case",
                       OneRule("collapse", "<Selection ComponentClass=\"nozzle\"/>"),
                       "matches-no-item", ": did you mean \"Nozzle\" (2 items)?"},
        SuggestionCase{
            "exclusion with - for _",
            OneRule("merge", "<Selection ComponentClass=\"Nozzle\"/>", ShapeExclusion("")),
            "exclusion-never-excludes",
            "keeps no item out of the 2 items it merges: did you mean "
            "Shape=\"MANHOLE_SHAPE\" (1 item)?"},
        // Of two selectors that no merged item satisfies, which one was meant is a guess.
        SuggestionCase{"exclusion with two wrong values",
                       OneRule("merge", "<Selection ComponentClass=\"Nozzle\"/>",
                               ShapeExclusion("<ItemAttribute Name=\"ID\" Value=\"Nozzle-9\"/>")),
                       "exclusion-never-excludes", nullptr},
        SuggestionCase{"exclusion with one wrong value of two",
                       OneRule("merge", "<Selection ComponentClass=\"Nozzle\"/>",
                               ShapeExclusion("<ItemAttribute Name=\"ID\" Value=\"Nozzle-19\"/>")),
                       "exclusion-never-excludes",
                       ": did you mean Shape=\"MANHOLE_SHAPE\" (1 item)?"}),
    kolv_test::CaseNameOfRow());

// Over a plant, the values of every model are counted, and so are the models that carry them.
TEST_F(XmplantRulesTest, PlantSuggestionCountsTheItemsOfEveryModel) {
  // This test uses the plain fixture, which the other suites share, so it makes a directory of its
  // own.
  kolv_test::TemporaryDirectory directory{"xmplant-rules-suggest-plant"};
  const std::string rules = (directory.path() / "rules.xml").string();
  const std::string model = (directory.path() / "model.xml").string();
  std::ofstream(rules, std::ios::binary) << OneRule("merge", PipingClass("75HB31"));
  std::ofstream(model, std::ios::binary) << kSuggestionModel;
  // The same path given twice counts as two models, which makes a plant without a second file. The
  // 4 ball valves with 75HB13 are then counted as 8 items in 2 of 2 models.
  const nlohmann::json document =
      Json(RunOn(rules, "--json --model " + Quote(model) + " --model " + Quote(model)));
  ASSERT_EQ(document["findings"].size(), 1u) << document.dump(2);
  const std::string message = document["findings"][0]["message"];
  EXPECT_NE(message.find(": did you mean \"75HB13\" (8 items in 2 of 2 models)?"),
            std::string::npos)
      << message;
}

// The rule author's typos, each fixed from the model: a class in the wrong case, two digits
// swapped, a name one letter short, "-" for "_" in an exclusion. --fix changes those four
// lines and no other byte (the CR LF line ends included), and the fixed file has none of
// those findings.
TEST_F(XmplantRulesTest, FixFromTheModelChangesTheFourTyposAlone) {
  kolv_test::TemporaryDirectory directory{"xmplant-rules-suggest-fix"};
  const std::string rules = (directory.path() / "rules.xml").string();
  const std::string model = (directory.path() / "model.xml").string();
  // Builds the whole rules file from the four values that carry the typos. Called once with the
  // typos and once with the corrections, it gives the input and the expected bytes from one text,
  // so the two can differ at those four places only.
  const auto file = [](const char* classCase, const char* code, const char* name,
                       const char* shape) {
    // The leading std::string makes each + a string concatenation, since two literals cannot be
    // added. The CR LF ends are spelled out because a binary stream translates none.
    return std::string("<MergeSet>\r\n  <Merge>\r\n    <Operation Action=\"Discard\"/>\r\n") +
           "    <Selection ComponentClass=\"" + classCase + "\"/>\r\n  </Merge>\r\n" +
           "  <Merge>\r\n    <Operation Action=\"Merge\"/>\r\n" +
           "    <Selection><ItemAttribute Name=\"ComponentClass\" Value=\"BallValve\"/>\r\n" +
           "      <GenericAttribute Name=\"PipingClassCodeAssignmentClass\" Value=\"" + code +
           "\"/></Selection>\r\n  </Merge>\r\n  <Merge>\r\n    <Operation "
           "Action=\"Discard\"/>\r\n" +
           "    <Selection><ItemAttribute Name=\"ComponentClass\" Value=\"GateValve\"/>\r\n" +
           "      <GenericAttribute Name=\"" + name + "\" Value=\"75HB31\"/></Selection>\r\n" +
           "  </Merge>\r\n  <Merge>\r\n    <Operation Action=\"Merge\"/>\r\n" +
           "    <Selection ComponentClass=\"Nozzle\"/>\r\n" +
           "    <Exclusion><GenericAttribute Name=\"Shape\" Value=\"" + shape +
           "\"/></Exclusion>\r\n  </Merge>\r\n</MergeSet>\r\n";
  };
  // "75HB31" is wrong in the BallValve rule but right in the GateValve rule, as GV-1 has it. The
  // correction must therefore go to the place of the finding; replacing the text throughout the
  // file would spoil the third rule.
  std::ofstream(rules, std::ios::binary)
      << file("vessel", "75HB31", "PipingClassCodeAssignmentClas", "MANHOLE-SHAPE");
  std::ofstream(model, std::ios::binary) << kSuggestionModel;
  // Shared by the fixing run and the check after it, so the repaired file is judged against the
  // same model that supplied the corrections.
  const std::string options = "--model " + Quote(model);

  const ProgramRun fix = RunOn(rules, "--fix " + options);
  EXPECT_EQ(fix.status, 0) << fix.output;
  // Read back in binary too, or Windows would turn CR LF into LF and the comparison could no
  // longer tell whether the line ends were kept.
  std::ifstream in(rules, std::ios::binary);
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function named fixed instead of a string.
  const std::string fixed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(fixed, file("Vessel", "75HB13", "PipingClassCodeAssignmentClass", "MANHOLE_SHAPE"));
  // A second run shows that the corrected values satisfy the checker, beyond matching the expected
  // text.
  const nlohmann::json document = Json(RunOn(rules, "--json " + options));
  EXPECT_TRUE(document["findings"].empty()) << document.dump(2);
}

// A model that was asked for but cannot be read is an error and not a warning: the status is 2
// without --strict, and the message carries its own code, as a finding does.
TEST_F(XmplantRulesTest, UnreadableModelFailsTheCheck) {
  const ProgramRun run =
      RunOn(kSampleRules, "--quiet --model " + Quote(kExamples + "/no-such.xml"));
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find("error: the model cannot be read: "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("[model-unreadable]"), std::string::npos) << run.output;
}

// Rules tried on a plant: trial/Plant_Merge.xml has a rule for ball valves, which only the
// second drawing of trial/plant/ has, and a misspelled "CheckValv", which no drawing has.
// Judged on one drawing both act on nothing; judged on the plant, however the models are
// given, only the misspelled one does, with the values of both drawings.
struct PlantCase {
  const char* name;
  // Placed in the command line as it stands, so a row may add other options here, as the one with
  // --jobs 1 does to show that the number of workers leaves the result alone.
  std::string models;                 // the options that give the models
  // Holds no column, unlike ModelFindingCase: the rules come from a file under examples/, where
  // the line is enough to tell the rules apart.
  std::vector<std::string> findings;  // "code@line"
  const char* phrase;                 // in the last finding's message
};
void PrintTo(const PlantCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kPlantRules = kExamples + "/trial/Plant_Merge.xml";
// Must stay above the two drawings: strings at namespace scope are initialised in the order they
// are defined within a source file, and both paths are built from this one.
const std::string kPlant = kExamples + "/trial/plant";
const std::string kFirstDrawing = kPlant + "/PID-201.xml";
const std::string kSecondDrawing = kPlant + "/PID-202.xml";

class PlantFindings : public XmplantRulesTest, public ::testing::WithParamInterface<PlantCase> {};

// Shared by the plant cases and the list of models, so both compare findings in the same
// "code@line" form. The document must have a "findings" member, since a const lookup of a missing
// key is undefined.
std::vector<std::string> CodesAndLines(const nlohmann::json& document) {
  std::vector<std::string> findings;
  for (const auto& finding : document["findings"]) {
    findings.push_back(finding["code"].get<std::string>() + "@" + finding["line"].dump());
  }
  return findings;
}

TEST_P(PlantFindings, HoldOnlyWhenTheyHoldInEveryModel) {
  const PlantCase& c = GetParam();
  const nlohmann::json document = Json(RunOn(kPlantRules, c.models + " --json"));
  EXPECT_EQ(CodesAndLines(document), c.findings);
  // Protects back() below, which is undefined on an empty array.
  ASSERT_FALSE(document["findings"].empty());
  const std::string message = document["findings"].back()["message"];
  EXPECT_NE(message.find(c.phrase), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    XmplantRules, PlantFindings,
    ::testing::Values(
        PlantCase{"first drawing alone",
                  "--model " + Quote(kFirstDrawing),
                  {"matches-no-item@9", "matches-no-item@13"},
                  "no item of the model has ComponentClass \"CheckValv\": did you mean "
                  "\"CheckValve\" (1 item)?"},
        PlantCase{"both drawings",
                  "--model " + Quote(kFirstDrawing) + " --model " + Quote(kSecondDrawing),
                  {"matches-no-item@13"},
                  "no item of the 2 models has ComponentClass \"CheckValv\": did you mean "
                  "\"CheckValve\" (3 items in 2 of 2 models)?"},
        PlantCase{"their folder",
                  "--model " + Quote(kPlant),
                  {"matches-no-item@13"},
                  "(3 items in 2 of 2 models)"},
        PlantCase{"on one worker",
                  "--jobs 1 --model " + Quote(kPlant),
                  {"matches-no-item@13"},
                  "(3 items in 2 of 2 models)"},
        PlantCase{"the second drawing twice",
                  "--model " + Quote(kSecondDrawing) + " --model " + Quote(kSecondDrawing),
                  {"matches-no-item@13"},
                  "(4 items in 2 of 2 models)"}),
    kolv_test::CaseNameOfRow());

TEST_F(XmplantRulesTest, PlantJsonShowsTheModelsEachRuleActedIn) {
  const nlohmann::json document = Json(RunOn(kPlantRules, "--json --model " + Quote(kPlant)));
  // A reference into the document, which is why the document is kept in a variable of its own: it
  // has to outlive every use of trial.
  const nlohmann::json& trial = document["trial"];
  EXPECT_EQ(trial["judgedOver"], 2);
  // The array size is asserted before its elements are read by position.
  ASSERT_EQ(trial["models"].size(), 2u);
  EXPECT_EQ(trial["models"][0]["path"], kFirstDrawing);  // a folder's models in path order
  EXPECT_EQ(trial["models"][1]["read"], true);
  // Keyed by the rule's key, so the checks below do not depend on the order of the rules in the
  // document. The pair holds the hits over the whole plant and the paths of the models where the
  // rule acted.
  std::map<std::string, std::pair<unsigned, std::vector<std::string>>> rules;
  for (const auto& rule : trial["rules"]) {
    rules[rule["key"]] = {rule["hits"], rule["actedIn"]};
  }
  EXPECT_EQ(rules["EquipmentLabel"].first, 2u);
  EXPECT_EQ(rules["EquipmentLabel"].second,
            (std::vector<std::string>{kFirstDrawing, kSecondDrawing}));
  // Two hits with one path: hits count items, not models. EquipmentLabel has the same total spread
  // over both drawings.
  EXPECT_EQ(rules["BallValve"].first, 2u);
  EXPECT_EQ(rules["BallValve"].second, std::vector<std::string>{kSecondDrawing});
  EXPECT_TRUE(rules["CheckValv"].second.empty());
  // Without a model, the document has no trial.
  EXPECT_FALSE(Json(RunOn(kPlantRules, "--json")).contains("trial"));
}

TEST_F(XmplantRulesTest, ModelsListedInAFileOrOnStandardInputAreThePlant) {
  kolv_test::TemporaryDirectory directory{"xmplant-rules-list"};
  const std::string list = (directory.path() / "models.txt").string();
  // Mixes a CR LF end, an empty line and a plain LF on purpose. A CR left on the first path would
  // name a file that does not exist, and the empty line must not be taken for a model.
  std::ofstream(list, std::ios::binary) << kFirstDrawing << "\r\n\n" << kSecondDrawing << "\n";
  const std::vector<std::string> plant = {"matches-no-item@13"};
  EXPECT_EQ(CodesAndLines(Json(RunOn(kPlantRules, "--json --models " + Quote(list)))), plant);
  // Calls RunProgram directly so that the redirection can follow the rules file at the end of the
  // command line; "-" in place of a list file makes the checker read the paths from standard
  // input.
  const ProgramRun piped = kolv_test::RunProgram(
      XMPLANT_RULES, "--json --models - " + Quote(kPlantRules) + " < " + Quote(list));
  EXPECT_EQ(CodesAndLines(Json(piped)), plant);
}

// A file that is no plant model is refused by name, and the models beside it are still
// judged; the rules file given as its own model is the common slip.
struct NotAModelCase {
  const char* name;
  std::string bytes;
  // The text between "no plant model: " and the code in brackets. It is compared exactly, so a
  // change of wording in the checker has to be made here too.
  const char* reason;
};
void PrintTo(const NotAModelCase& c, std::ostream* os) {
  *os << c.name;
}

// A plant model needs both a PlantModel root and an element with a ComponentClass. The second row
// lacks only the class and the third only the root; the first lacks both, and its reason shows
// that the root is the one named.
const NotAModelCase kNotModels[] = {
    {"rules file", "<MergeSet><Merge><Operation Action=\"Merge\"/></Merge></MergeSet>",
     "its root element is MergeSet, not PlantModel"},
    {"no item", "<PlantModel><Equipment ID=\"E\"/></PlantModel>",
     "it holds no plant item (no element with a ComponentClass)"},
    {"item as root", "<Equipment ID=\"E\" ComponentClass=\"Vessel\"/>",
     "its root element is Equipment, not PlantModel"},
};

class NotAModel : public XmplantRulesTest, public ::testing::WithParamInterface<NotAModelCase> {
 protected:
  kolv_test::TemporaryDirectory directory_{"xmplant-rules-not-a-model"};
};

// Tries the file first alone and then ahead of a good plant, so a refusal that ended the run early
// would lose the findings expected from the plant.
TEST_P(NotAModel, IsRefusedByNameAndTheOthersAreJudged) {
  const std::string model = (directory_.path() / "other.xml").string();
  std::ofstream(model, std::ios::binary) << GetParam().bytes;
  const ProgramRun alone = RunOn(kPlantRules, "--quiet --model " + Quote(model));
  EXPECT_EQ(alone.status, 2) << alone.output;
  // The whole output is this one line: with no model left to judge, the rules must not be reported
  // as matching nothing.
  EXPECT_EQ(alone.output,
            model + ": error: no plant model: " + GetParam().reason + " [model-unreadable]\n");

  const ProgramRun beside =
      RunOn(kPlantRules, "--quiet --model " + Quote(model) + " --model " + Quote(kPlant));
  EXPECT_EQ(beside.status, 2) << beside.output;
  EXPECT_NE(beside.output.find(model + ": error: no plant model: "), std::string::npos);
  // "2 of 2" and not "2 of 3": the refused file is left out of the number of models judged, though
  // it still sets the status to 2.
  EXPECT_NE(beside.output.find("(3 items in 2 of 2 models)"), std::string::npos) << beside.output;
}

INSTANTIATE_TEST_SUITE_P(XmplantRules, NotAModel, ::testing::ValuesIn(kNotModels),
                         kolv_test::CaseNameOfRow());

// The same refusal as the "rules file" row, but with the real rules file passed in both roles, so
// the output names the path the user gave twice.
TEST_F(XmplantRulesTest, RulesFileAsTheModelIsRefused) {
  const ProgramRun run = RunOn(kPlantRules, "--quiet --model " + Quote(kPlantRules));
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_EQ(run.output, kPlantRules +
                            ": error: no plant model: its root element is MergeSet, not "
                            "PlantModel [model-unreadable]\n");
}

struct ModelUsageCase {
  const char* name;
  // Follows a rules file that other tests here load without trouble, so what the message complains
  // of lies in these options.
  std::string arguments;
  const char* message;
};
void PrintTo(const ModelUsageCase& c, std::ostream* os) {
  *os << c.name;
}

class ModelUsage : public XmplantRulesTest, public ::testing::WithParamInterface<ModelUsageCase> {};

// Checks the message as well as the status, because 2 is also the status of a model that cannot be
// read.
TEST_P(ModelUsage, IsBadUsage) {
  const ProgramRun run = RunOn(kPlantRules, GetParam().arguments);
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find(GetParam().message), std::string::npos) << run.output;
}

// Zero workers is refused, while the plant cases run with one, which fixes the lower bound. The
// row with "many" gives no model, so the number is checked even when there is nothing to try the
// rules on.
INSTANTIATE_TEST_SUITE_P(
    XmplantRules, ModelUsage,
    ::testing::Values(ModelUsageCase{"no workers", "--jobs 0 --model " + Quote(kPlant),
                                     "--jobs takes"},
                      ModelUsageCase{"workers not a number", "--jobs many", "--jobs takes"},
                      ModelUsageCase{"folder without models",
                                     "--model " + Quote(kExamples + "/Ini"), "holds no .xml file"},
                      ModelUsageCase{"list that cannot be read",
                                     "--models " + Quote(kExamples + "/no-such-list.txt"),
                                     "cannot read the list of models"}),
    kolv_test::CaseNameOfRow());

}  // namespace
