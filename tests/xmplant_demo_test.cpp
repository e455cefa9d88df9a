// End to end: the demo host translates the sample plant, and its report must show the figures
// that the sample model and the sample rules imply.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "TestEnvironment.h"

namespace {

using kolv_test::ProgramRun;
using kolv_test::Quote;

const std::string kExamples = KOLV_EXAMPLES_DIR;

// One report line: "  label" padded to the value column, then the value.
std::string Line(const std::string& label, const std::string& value) {
  const std::string indented = "  " + label;
  return indented + std::string(indented.size() < 22 ? 22 - indented.size() : 0, ' ') + value +
         "\n";
}

class XmplantDemoTest : public ::testing::Test {
 protected:
  kolv_test::ScopedEnv override_{"XMpLantHomeOVERRIDE", std::nullopt};
  kolv_test::ScopedEnv installPath_{"QABInstallPath", std::nullopt};

  static ProgramRun Demo(const std::string& examplesDir) {
    return kolv_test::RunProgram(XMPLANT_DEMO, Quote(examplesDir));
  }
};

void ExpectContains(const std::string& output, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    EXPECT_NE(output.find(text), std::string::npos) << "missing: " << text << "\nin output:\n"
                                                    << output;
  }
}

// The sample model has 30 plant items (every element with a ComponentClass):
//   5 nozzles           collapsed by the Nozzle rule (geometry into their equipment)
//   1 hand wheel        collapsed by the HandWheel rule
//   2 pipes of L-1001   merged by the Pipe rule: one product instance
//   2 handrails         merged by the Handrail rule: one product instance
//   2 gratings          discarded by the Grating rule
//   2 temporary supports discarded by the PipeSupport rule (the third support is not temporary)
//   1 anchor            fails: its ComponentClass is empty
//   15 items            converted on their own: 3 equipment, elbow, valve, flange, tee, 3 pipes
//                       that the Pipe rule's exclusions leave out, support, 2 beams, the gate
//                       that the Handrail rule's exclusion leaves out, and the untyped ladder.
// Each item converted on its own writes an instance and a geometry object: 15 + 2 instances,
// 15 + 4 + 6 geometry objects; the model is one target product.
TEST_F(XmplantDemoTest, ReportShowsWhatTheSampleModelAndRulesImply) {
  const ProgramRun run = Demo(kExamples);
  ASSERT_EQ(run.status, 0) << run.output;
  ExpectContains(
      run.output,
      {
          "using the sample home\n  XMpLantHomeOVERRIDE=" + kExamples,
          "Rules in effect (Load returned 6)\n",
          "Translated 30 plant items: 15 converted, 4 merged, 6 collapsed, 4 discarded, "
          "1 failed\n",
          Line("read", "30  (29 by type, 1 without a type)"),
          Line("created", "25  (24 by type, 1 without a type)"),
          Line("discarded", "4  (4 by type, 0 without a type)"),
          Line("products", "1"),
          Line("product instances", "17"),
          Line("geometry objects", "25"),
          "Discarded by type, most first\n" + Line("Grating", "2") + Line("Support", "2") +
              "Failures (1)\n" + Line("ST-1-X1", "no ComponentClass to map to a target class"),
          Line("option", "AdvancedMerge = on"),
          Line("option", "RulesFile = " + kExamples + "//Filter/Advanced_Merge.xml"),
          Line("file extension", ".xml"),
          Line("translation type", "XMpLant to 3D model"),
          Line("source file", kExamples + "/model/SamplePlant.xml"),
      });
}

TEST_F(XmplantDemoTest, TalliesAreSortedByCount) {
  const ProgramRun run = Demo(kExamples);
  ASSERT_EQ(run.status, 0) << run.output;
  // Nozzle and Pipe (5 each) lead the read tally, ties in name order; Anchor (1) comes late.
  const std::size_t tally = run.output.find("Read by type, most first\n");
  ASSERT_NE(tally, std::string::npos) << run.output;
  const std::string expectedStart = Line("Nozzle", "5") + Line("Pipe", "5") + Line("Support", "3");
  EXPECT_EQ(run.output.compare(tally + 25, expectedStart.size(), expectedStart), 0) << run.output;
  ExpectContains(run.output, {"Created by type, most first\n" + Line("Nozzle", "5") +
                              Line("Pipe", "5") + Line("Beam", "2")});
}

TEST_F(XmplantDemoTest, WithoutRulesEveryConvertibleItemIsConvertedOnItsOwn) {
  kolv_test::TemporaryDirectory home;  // a home without XmPlant.ini and without rules
  kolv_test::SetEnv("XMpLantHomeOVERRIDE", home.path().string());
  const ProgramRun run = Demo(kExamples);
  ASSERT_EQ(run.status, 0) << run.output;
  ExpectContains(
      run.output,
      {"XMpLant home: taken from the environment\n", "Advanced merging is off: no rules apply.\n",
       "Translated 30 plant items: 29 converted, 1 failed\n",
       Line("discarded", "0  (0 by type, 0 without a type)"), Line("product instances", "29"),
       Line("geometry objects", "29"), Line("option", "AdvancedMerge = off")});
}

TEST_F(XmplantDemoTest, UnreadableModelFails) {
  kolv_test::TemporaryDirectory examples;
  std::filesystem::create_directory(examples.path() / "model");
  std::ofstream(examples.path() / "model" / "SamplePlant.xml") << "<PlantModel><Item>";
  const ProgramRun run = Demo(examples.path().string());
  EXPECT_EQ(run.status, 2) << run.output;
  ExpectContains(run.output, {"xmplant-demo: cannot read "});
}

}  // namespace
