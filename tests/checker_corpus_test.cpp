// The checker against its labelled corpus (tests/data/checker/corpus.json): rules files and
// XmPlant.ini files, each with every finding it must give and what it must not say. A finding
// that is not labelled is a false alarm, a labelled one that is missing a miss; the test
// prints precision and recall over the whole corpus and fails below 100% of either. Each file
// gives the same findings in --json, in text (--quiet) and in SARIF, and --strict fails exactly
// on the files that have some. Every SARIF log validates against the SARIF 2.1.0 schema.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ProgramRun.h"
#include "TestEnvironment.h"

namespace {

using kolv_test::ProgramRun;
using kolv_test::Quote;
using Json = nlohmann::json;

const std::string kCorpus = std::string(KOLV_TEST_DATA_DIR) + "/checker";
const std::string kExamples = KOLV_EXAMPLES_DIR;

// One file of the corpus and its labels.
struct Labelled {
  std::string path;
  // Decides how Check names the file to the program: after --ini when true, after a bare "--" when
  // false.
  bool ini = false;
  // A multiset, so two findings with the same code and position need two labels.
  std::multiset<std::string> must;  // "code@line:column", "code@line" or "code"
  // mustNot holds bare codes without a position. A say phrase has to occur in at least one message
  // of the file, a neverSay phrase in none.
  std::vector<std::string> mustNot, say, neverSay;
};

// Anything but an array, such as the null that stands for an absent key, gives an empty list,
// which is how the optional lists are left out.
std::vector<std::string> Strings(const Json& list) {
  return list.is_array() ? list.get<std::vector<std::string>>() : std::vector<std::string>{};
}

std::vector<Labelled> Corpus() {
  std::ifstream file(kCorpus + "/corpus.json");
  // If the corpus cannot be opened, the parse meets an empty input and throws, so the test fails
  // instead of passing over no files.
  const Json corpus = Json::parse(file);
  std::vector<Labelled> entries;
  for (const Json& entry : corpus["files"]) {
    Labelled labelled;
    labelled.ini = entry.contains("ini");
    std::string name = entry[labelled.ini ? "ini" : "file"];
    const std::string examples = "examples:";
    // "examples:a.xml" becomes kExamples + "/a.xml"; a name without the prefix is taken from the
    // corpus folder.
    labelled.path = name.rfind(examples, 0) == 0 ? kExamples + "/" + name.substr(examples.size())
                                                 : kCorpus + "/" + name;
    // The entry is const, so operator[] needs the key to exist: each entry carries "must", as an
    // empty list for a clean file. The three lists below go through value() and may be missing.
    const std::vector<std::string> must = Strings(entry["must"]);
    labelled.must.insert(must.begin(), must.end());
    labelled.mustNot = Strings(entry.value("mustNot", Json()));
    labelled.say = Strings(entry.value("say", Json()));
    labelled.neverSay = Strings(entry.value("neverSay", Json()));
    entries.push_back(std::move(labelled));
  }
  return entries;
}

std::string Label(const std::string& code, const Json& line, const Json& column) {
  std::string label = code;
  if (!line.is_null()) {
    label += "@" + line.dump();
    if (!column.is_null()) {
      label += ":" + column.dump();
    }
  }
  return label;
}

ProgramRun Check(const Labelled& labelled, const std::string& options) {
  return kolv_test::RunProgram(
      XMPLANT_RULES, options + (labelled.ini ? " --ini " : " -- ") + Quote(labelled.path));
}

struct Found {
  std::multiset<std::string> labels;
  std::vector<std::string> messages;
};

Found FromJson(const Json& document) {
  Found found;
  for (const Json& finding : document["findings"]) {
    found.labels.insert(Label(finding["code"], finding["line"], finding["column"]));
    found.messages.push_back(finding["message"]);
  }
  return found;
}

// "FILE:LINE:COLUMN: warning: message [code]" lines, as labels.
std::multiset<std::string> FromText(const std::string& output, const std::string& path) {
  std::multiset<std::string> labels;
  // Matches what follows the path, with an optional position: ":6:3: warning: ...", ":6: warning:
  // ..." or ": warning: ...". The greedy .* makes the last bracketed word the code, even when the
  // message has brackets of its own.
  const std::regex line("^(?::([0-9]+)(?::([0-9]+))?)?: (warning|error): .* \\[([a-z0-9-]+)\\]$");
  std::istringstream lines(output);
  for (std::string text; std::getline(lines, text);) {
    std::smatch match;
    // The path is cut off first so that colons or other special characters in it need no handling
    // in the pattern. The result has to be a named string, because match keeps iterators into it.
    const std::string rest = text.rfind(path, 0) == 0 ? text.substr(path.size()) : text;
    if (std::regex_match(rest, match, line)) {
      // The digits are converted to numbers because dump() would put quotes around a JSON string,
      // and the label would then differ from the one made from --json.
      labels.insert(Label(match[4], match[1].matched ? Json(std::stoul(match[1])) : Json(),
                          match[2].matched ? Json(std::stoul(match[2])) : Json()));
    } else {
      // An unexpected line becomes a label of its own, so the comparison with the JSON findings
      // fails and shows its text.
      labels.insert("unparsed line: " + text);
    }
  }
  return labels;
}

std::multiset<std::string> FromSarif(const Json& log) {
  std::multiset<std::string> labels;
  for (const Json& result : log["runs"][0]["results"]) {
    const Json& location = result["locations"][0];
    // A result without a physical location or a region falls back to an empty object. Both
    // positions then read as null and the label is the bare code.
    const Json region = location.contains("physicalLocation")
                            ? location["physicalLocation"].value("region", Json::object())
                            : Json::object();
    labels.insert(Label(result["ruleId"], region.value("startLine", Json()),
                        region.value("startColumn", Json())));
  }
  return labels;
}

// Counts repeats by the smaller number on either side: {a, a, b} and {a, b, b} have 2 in common.
// set_intersection needs sorted ranges, which multisets give.
std::size_t Common(const std::multiset<std::string>& a, const std::multiset<std::string>& b) {
  std::vector<std::string> both;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
  return both.size();
}

std::string Listed(const std::multiset<std::string>& labels) {
  std::string list;
  for (const std::string& label : labels) {
    list += " " + label;
  }
  return list.empty() ? " (none)" : list;
}

TEST(CheckerCorpus, EveryLabelledFindingAndNoOther) {
  std::size_t truePositives = 0, falsePositives = 0, falseNegatives = 0;
  for (const Labelled& labelled : Corpus()) {
    SCOPED_TRACE(labelled.path);
    const ProgramRun json = Check(labelled, "--json");
    const Found found = FromJson(Json::parse(json.output));
    // With 3 findings, 4 labels and 2 in common, the file adds 2 true positives, 1 false alarm and
    // 2 misses.
    const std::size_t common = Common(found.labels, labelled.must);
    truePositives += common;
    falsePositives += found.labels.size() - common;
    falseNegatives += labelled.must.size() - common;
    // EXPECT rather than ASSERT, so a mismatch in one file does not stop the loop and the totals
    // still cover the rest.
    EXPECT_EQ(found.labels, labelled.must)
        << "found:" << Listed(found.labels) << "\nlabelled:" << Listed(labelled.must);
    for (const std::string& code : labelled.mustNot) {
      for (const std::string& label : found.labels) {
        // Compares the code alone: "duplicate-key@6:3" is cut at the "@", and a label without one
        // is taken whole.
        EXPECT_NE(label.substr(0, label.find('@')), code);
      }
    }
    for (const std::string& phrase : labelled.say) {
      EXPECT_TRUE(std::any_of(found.messages.begin(), found.messages.end(),
                              [&](const std::string& m) { return m.find(phrase) != m.npos; }))
          << "no message says: " << phrase;
    }
    for (const std::string& phrase : labelled.neverSay) {
      for (const std::string& message : found.messages) {
        EXPECT_EQ(message.find(phrase), std::string::npos) << message;
      }
    }
    // The text and SARIF forms are held against the JSON findings, not the labels, so these two
    // checks fail only where the forms disagree.
    EXPECT_EQ(FromText(Check(labelled, "--quiet").output, labelled.path), found.labels);
    EXPECT_EQ(FromSarif(Json::parse(Check(labelled, "--format=sarif").output)), found.labels);
    const int strict = Check(labelled, "--strict --quiet").status;
    if (labelled.must.empty()) {
      EXPECT_EQ(strict, 0);
    } else {
      EXPECT_NE(strict, 0);
    }
  }
  // The cast keeps this from being an integer division. With nothing found at all it is 0/0, a NaN
  // that equals nothing, so the check against 1.0 fails then too.
  const double precision = truePositives / double(truePositives + falsePositives);
  const double recall = truePositives / double(truePositives + falseNegatives);
  std::cout << "checker corpus: " << truePositives << " findings labelled and found, "
            << falsePositives << " false alarms, " << falseNegatives << " missed: precision "
            << 100 * precision << "%, recall " << 100 * recall << "%\n";
  EXPECT_EQ(precision, 1.0);
  EXPECT_EQ(recall, 1.0);
}

// The SARIF log describes the tool and each code as its consumers read them: the driver's
// informationUri, and per rule a short and a full description, the level of its results as
// its default, and helpUri and help naming the anchor that explains it, which exists. Every
// result is located in a file (sarif-junit reads each one's physical location).
TEST(CheckerCorpus, EveryRuleIsDescribedAndAnchoredInTheDocs) {
  const std::string docs = "file:///usr/share/doc/KOLVXMpLantUtils/";
  for (const Labelled& labelled : Corpus()) {
    SCOPED_TRACE(labelled.path);
    const Json log = Json::parse(Check(labelled, "--format=sarif").output);
    const Json& run = log["runs"][0];
    EXPECT_EQ(run["tool"]["driver"]["informationUri"], docs + "README.md");
    for (const Json& rule : run["tool"]["driver"]["rules"]) {
      const std::string help = rule["help"]["text"];
      const std::regex anchor("^See (docs/[a-z-]+\\.md)#([a-z0-9-]+)\\.$");
      std::smatch match;
      ASSERT_TRUE(std::regex_match(help, match, anchor)) << help;
      EXPECT_EQ(match[2], rule["id"].get<std::string>());
      EXPECT_EQ(rule["helpUri"], docs + match[1].str() + "#" + match[2].str());
      std::ifstream doc(std::string(KOLV_SOURCE_DIR) + "/" + match[1].str());
      const std::string text((std::istreambuf_iterator<char>(doc)), {});
      EXPECT_NE(text.find("<a id=\"" + match[2].str() + "\"></a>"), std::string::npos) << help;
      EXPECT_FALSE(rule["shortDescription"]["text"].get<std::string>().empty());
      EXPECT_NE(rule["fullDescription"]["text"], rule["shortDescription"]["text"]);
    }
    for (const Json& result : run["results"]) {
      const Json& rule = run["tool"]["driver"]["rules"][result["ruleIndex"].get<std::size_t>()];
      EXPECT_EQ(rule["id"], result["ruleId"]);
      EXPECT_EQ(rule["defaultConfiguration"]["level"], result["level"]);
      EXPECT_TRUE(result["locations"][0]["physicalLocation"]["artifactLocation"].contains("uri"));
    }
  }
}

// A finding about the environment is about no file: it is a notification of the invocation,
// with the variable as its place and its code described among the driver's notifications, and
// no result.
TEST(CheckerCorpus, EnvironmentFindingsAreNotificationsOfTheRun) {
  for (const auto& [variable, value, code] :
       {std::tuple<const char*, std::string, const char*>{
            "XMpLantHomeOVERRIDE", kCorpus + "/no-such-home", "override-missing"},
        {"QABInstallPath", kCorpus + "/no-such-install", "no-home"}}) {
    SCOPED_TRACE(variable);
    kolv_test::ScopedEnv home(variable, value);
    kolv_test::ScopedEnv other(
        std::string(variable) == "QABInstallPath" ? "XMpLantHomeOVERRIDE" : "QABInstallPath",
        std::nullopt);
    const Json log = Json::parse(kolv_test::RunProgram(XMPLANT_RULES, "--format=sarif").output);
    const Json& run = log["runs"][0];
    EXPECT_EQ(run["results"], Json::array());
    const Json& notifications = run["invocations"][0]["toolExecutionNotifications"];
    ASSERT_EQ(notifications.size(), 1u) << log.dump(2);
    const Json& notification = notifications[0];
    EXPECT_EQ(notification["level"], "warning");
    EXPECT_EQ(notification["locations"][0]["logicalLocations"][0]["name"], variable);
    EXPECT_EQ(notification["descriptor"]["id"], code);
    const Json& descriptor =
        run["tool"]["driver"]["notifications"][notification["descriptor"]["index"].get<int>()];
    EXPECT_EQ(descriptor["id"], code);
    EXPECT_EQ(descriptor["helpUri"],
              std::string("file:///usr/share/doc/KOLVXMpLantUtils/docs/configuration.md#") + code);
    EXPECT_TRUE(run["invocations"][0]["executionSuccessful"].get<bool>());
  }
}

#if defined(KOLV_JSON_SCHEMA_CHECK)
// Each file's SARIF log, a log of several files, and one of the environment (a finding about
// a variable), against the SARIF 2.1.0 schema.
TEST(CheckerCorpus, SarifLogsValidateAgainstTheSchema) {
  kolv_test::TemporaryDirectory directory{"checker-sarif"};
  std::vector<std::string> logs;
  const auto keep = [&](const std::string& output) {
    logs.push_back((directory.path() / (std::to_string(logs.size()) + ".sarif")).string());
    std::ofstream(logs.back(), std::ios::binary) << output;
  };
  std::string all;
  for (const Labelled& labelled : Corpus()) {
    keep(Check(labelled, "--format=sarif").output);
    all += labelled.ini ? "" : " " + Quote(labelled.path);
  }
  keep(kolv_test::RunProgram(XMPLANT_RULES, "--format=sarif --" + all).output);
  {
    kolv_test::ScopedEnv override("XMpLantHomeOVERRIDE", kCorpus + "/no-such-home");
    keep(kolv_test::RunProgram(XMPLANT_RULES, "--format=sarif").output);
  }
  std::string arguments = Quote(KOLV_JSON_SCHEMA_CHECK) + " " +
                          Quote(std::string(KOLV_TEST_DATA_DIR) + "/sarif/sarif-schema-2.1.0.json");
  for (const std::string& log : logs) {
    arguments += " " + Quote(log);
  }
  const ProgramRun run = kolv_test::RunProgram(KOLV_PYTHON, arguments);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(std::to_string(logs.size()) + " of " + std::to_string(logs.size()) +
                            " documents valid"),
            std::string::npos)
      << run.output;
}
#endif

}  // namespace
