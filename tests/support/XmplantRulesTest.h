// What the end-to-end tests of xmplant-rules share: the sample home and rules files, a fixture
// that runs the built checker (XMPLANT_RULES, defined by each program test) with neither home
// variable set, helpers for the lines of its text output, and a rules file of one rule. Header
// only; each case owns its runs.
#ifndef KOLV_TEST_XMPLANT_RULES_TEST_H
#define KOLV_TEST_XMPLANT_RULES_TEST_H

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "TestEnvironment.h"

namespace kolv_test {

inline const std::string kExamples = KOLV_EXAMPLES_DIR;
inline const std::string kSampleRules = kExamples + "/Filter/Advanced_Merge.xml";
// The rules file of the sample home as the checker shows it: the merge switch reports it with
// two separators before Filter (the home ends with one), the checker's outputs with one.
inline const std::string kShownSampleRules =
    kExamples + kPathSeparator + "Filter" + kPathSeparator + "Advanced_Merge.xml";

inline std::string Example(const std::string& name) {
  return kExamples + "/rules/" + name;
}

class XmplantRulesTest : public ::testing::Test {
 protected:
  // Each case starts with neither variable set.
  ScopedEnv override_{"XMpLantHomeOVERRIDE", std::nullopt};
  ScopedEnv installPath_{"QABInstallPath", std::nullopt};

  static ProgramRun Run(const std::string& arguments = "") {
    return RunProgram(XMPLANT_RULES, arguments);
  }
  static ProgramRun RunOn(const std::string& rulesFile, const std::string& options = "") {
    return Run(options + " " + Quote(rulesFile));
  }
  static nlohmann::json Json(const ProgramRun& run) {
    return nlohmann::json::parse(run.output);  // throws, and so fails the case, when invalid
  }
  // The part of the text output that lists the rules and totals.
  static std::string RulesSection(const std::string& output) {
    const std::size_t start = output.find("\nS3DType rules");
    return start == std::string::npos ? std::string() : output.substr(start);
  }
};

// One line of the text output: a label and its value, in the value column.
inline std::string Field(const std::string& label, const std::string& value) {
  return label + std::string(label.size() < 25 ? 25 - label.size() : 0, ' ') + value;
}

inline void ExpectLines(const std::string& output, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    EXPECT_NE(output.find(line + "\n"), std::string::npos)
        << "missing line: " << line << "\nin output:\n"
        << output;
  }
}

// The usual rule around a line of its own: Merge on line 2, Operation 3, Selection 4.
inline std::string OneRule(const std::string& action, const std::string& selection,
                           const std::string& more = "") {
  return "<MergeSet>\n  <Merge>\n    <Operation Action=\"" + action + "\"/>\n    " + selection +
         "\n" + more + "  </Merge>\n</MergeSet>\n";
}

}  // namespace kolv_test

#endif
