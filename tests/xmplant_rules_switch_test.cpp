// End to end: what xmplant-rules says about the merge switch of a home of its own: each mistake
// in XmPlant.ini or the environment as a finding in text and JSON, an ini that cannot be read
// or is huge answered at once, the steps of the decision, and the paths as every format shows
// them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "CaseName.h"
#if !defined(_WIN32)
#include "HostileIni.h"
#endif
#include "ProgramRun.h"
#include "TestEnvironment.h"
#include "XmplantRulesTest.h"

namespace {

using kolv_test::Example;
using kolv_test::ExpectLines;
using kolv_test::Field;
using kolv_test::kSampleRules;
using kolv_test::ProgramRun;
using kolv_test::Quote;
using kolv_test::XmplantRulesTest;

// A short text as the checker quotes it: in double quotes, with '"' and '\' escaped.
std::string Shown(const std::string& text) {
  std::string shown = "\"";
  for (const char c : text) {
    shown += (c == '"' || c == '\\') ? std::string{'\\', c} : std::string{c};
  }
  return shown + "\"";
}

// A home of its own for each case: XMpLantHomeOVERRIDE names it, its Filter folder holds the
// sample rules as Advanced_Merge.xml and as old.xml.
class HomeCheck : public XmplantRulesTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(home_ / "Filter");
    for (const char* name : {"Advanced_Merge.xml", "old.xml"}) {
      std::filesystem::copy_file(kSampleRules, home_ / "Filter" / name);
    }
    kolv_test::SetEnv("XMpLantHomeOVERRIDE", home_.string());
  }
  // Writes Ini/XmPlant.ini; returns its path as the checker names it.
  std::string WriteIni(const std::string& text) {
    std::filesystem::create_directories(home_ / "Ini");
    std::ofstream(home_ / "Ini" / "XmPlant.ini", std::ios::binary) << text;
    return home_.string() + kolv_test::kPathSeparator + "Ini" + kolv_test::kPathSeparator +
           "XmPlant.ini";
  }
  std::string Home() const { return home_.string(); }

 private:
  kolv_test::TemporaryDirectory directory_{"xmplant-rules-home"};
  const std::filesystem::path home_ = directory_.path() / "home";
};

// A mistake in XmPlant.ini or the environment, and the finding that must name it.
struct SwitchFindingCase {
  const char* name;
  std::optional<std::string> ini;  // nullopt: the override names a missing folder instead
  const char* code;
  unsigned line;  // 0: about the whole file, or about the variable
  int status;     // without --strict
};
void PrintTo(const SwitchFindingCase& c, std::ostream* os) {
  *os << c.name;
}

// "Advanced_Merge.xml " names no file, but Windows drops the trailing blanks of a file name,
// so there it opens Advanced_Merge.xml.
#if defined(_WIN32)
constexpr int kNameWithTrailingBlankStatus = 0;
#else
constexpr int kNameWithTrailingBlankStatus = 2;
#endif

class SwitchFindings : public HomeCheck, public ::testing::WithParamInterface<SwitchFindingCase> {};

TEST_P(SwitchFindings, NameTheFaultInTextAndJsonAndFailStrict) {
  const SwitchFindingCase& c = GetParam();
  std::string where = "XMpLantHomeOVERRIDE";
  if (c.ini) {
    where = WriteIni(*c.ini);
  } else {
    kolv_test::SetEnv("XMpLantHomeOVERRIDE", Home() + "/no-such-folder");
  }
  const std::string location = where + (c.line != 0 ? ":" + std::to_string(c.line) + ":" : ":");

  const ProgramRun text = Run();
  EXPECT_EQ(text.status, c.status) << text.output;
  bool inText = false;
  std::istringstream lines(text.output);
  for (std::string line; std::getline(lines, line);) {
    inText =
        inText || (line.rfind(location, 0) == 0 && line.find(": warning: ") != std::string::npos &&
                   line.find(std::string("[") + c.code + "]") != std::string::npos);
  }
  EXPECT_TRUE(inText) << text.output;

  const nlohmann::json document = Json(Run("--json"));
  bool inJson = false;
  for (const auto& finding : document["findings"]) {
    inJson = inJson || (finding["code"] == c.code &&
                        (c.ini ? finding["file"] == where : finding["variable"] == where) &&
                        (c.line != 0 ? finding["line"] == c.line : finding["line"].is_null()));
  }
  EXPECT_TRUE(inJson) << document["findings"].dump(2);

  EXPECT_NE(Run("--strict").status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    XmplantRules, SwitchFindings,
    ::testing::Values(
        SwitchFindingCase{"key typo", "[filter]\nMerg=Advanced_Merge.xml\n", "ini-key-misspelled",
                          2, 1},
        SwitchFindingCase{"blanks around the equals sign", "[filter]\nMerge = x.xml\n",
                          "ini-key-misspelled", 2, 1},
        SwitchFindingCase{"plural section name", "[filters]\nMerge=Advanced_Merge.xml\n",
                          "ini-section-misspelled", 1, 1},
        SwitchFindingCase{"capital section name", "[Filter]\nMerge=Advanced_Merge.xml\n",
                          "ini-section-misspelled", 1, 1},
        SwitchFindingCase{"byte order mark", "\xEF\xBB\xBF[filter]\nMerge=Advanced_Merge.xml\n",
                          "ini-bom", 1, 1},
        SwitchFindingCase{"UTF-16", std::string("\xFF\xFE[\0f\0i\0l\0t\0e\0r\0]\0\n\0", 20),
                          "ini-not-text", 1, 1},
        SwitchFindingCase{"empty ini", "", "ini-no-key", 0, 1},
        SwitchFindingCase{"override names a missing folder", std::nullopt, "override-missing", 0,
                          1},
        SwitchFindingCase{"commented-out key line", "[filter]\n;Merge=old.xml\n", "ini-comment", 2,
                          0},
        SwitchFindingCase{"quoted value", "[filter]\nMerge=\"x.xml\"\n", "ini-quoted-value", 2, 2},
        SwitchFindingCase{"trailing blank", "[filter]\nMerge=Advanced_Merge.xml \n",
                          "ini-value-blanks", 2, kNameWithTrailingBlankStatus},
        SwitchFindingCase{"inline comment", "[filter]\nMerge=Advanced_Merge.xml ; old\n",
                          "ini-inline-comment", 2, 2},
        SwitchFindingCase{"control character", "[filter]\nMerge=Advanced_Merge.xml\x1B\n",
                          "ini-control-character", 2, 2},
        SwitchFindingCase{"NUL byte in the value",
                          std::string("[filter]\nMerge=Advanced_Merge.xml\0old.xml\n", 42),
                          "ini-not-text", 2, 0}),
    kolv_test::CaseNameOfRow());

// True when one line of output begins with `start` and ends with `end`.
bool HasLine(const std::string& output, const std::string& start, const std::string& end) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.size() >= start.size() + end.size() && line.rfind(start, 0) == 0 &&
        line.compare(line.size() - end.size(), end.size(), end) == 0) {
      return true;
    }
  }
  return false;
}

#if !defined(_WIN32)
// An Ini/XmPlant.ini that exists but cannot be read as one, or a sparse one of 4 GiB, checked
// in the home and alone: the checker answers at once (a hang is ended after a generous 30 s,
// and fails).
class HostileIniCheck : public HomeCheck,
                        public ::testing::WithParamInterface<kolv_test::HostileIni> {
 protected:
  void SetUp() override {
    HomeCheck::SetUp();
    if (GetParam().needsRights && geteuid() == 0) {
      GTEST_SKIP() << "root reads the file whatever its rights";
    }
    std::filesystem::create_directories(Home() + "/Ini");
    ini_ = Home() + "/Ini/XmPlant.ini";
    GetParam().make(ini_);
  }
  void TearDown() override {
    if (!ini_.empty()) {
      kolv_test::RestoreRights(ini_);
    }
  }
  static ProgramRun RunWithin(const std::string& arguments) {
    return kolv_test::RunProgram("timeout", "30 " + Quote(XMPLANT_RULES) + " " + arguments);
  }

  std::string ini_;
};

// Merging off with the finding that says why, or, for a sparse ini that holds the key, on with
// the home's rules loaded.
TEST_P(HostileIniCheck, InTheHomeIsAnsweredAtOnce) {
  const ProgramRun run = RunWithin("--quiet");
  if (GetParam().code == nullptr) {
    EXPECT_EQ(run.status, 0) << run.output;
    return;
  }
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(HasLine(run.output, ini_ + ": warning: ", std::string(" [") + GetParam().code + "]"))
      << run.output;
}

// Refused when it cannot be read as an ini; read, it names its rules file or none.
TEST_P(HostileIniCheck, AloneIsAnsweredAtOnce) {
  const ProgramRun run = RunWithin("--ini " + Quote(ini_));
  const std::string reason = GetParam().reason;
  if (reason == "on") {
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(HasLine(run.output, "Rules file named", " Advanced_Merge.xml")) << run.output;
    return;
  }
  EXPECT_EQ(run.status, reason == "ini-no-key" ? 1 : 2) << run.output;
  const std::string code = GetParam().refusedAtOpen ? "not-readable" : GetParam().code;
  EXPECT_TRUE(HasLine(run.output, ini_ + ": ", " [" + code + "]")) << run.output;
}
INSTANTIATE_TEST_SUITE_P(XmplantRules, HostileIniCheck,
                         ::testing::ValuesIn(kolv_test::HostileInis()), kolv_test::CaseNameOfRow());
#endif

TEST_F(HomeCheck, ExplainsTheSwitchStepByStep) {
  const std::string ini = WriteIni("[general]\nX=1\n[filter]\nMerge=Advanced_Merge.xml\n");
  const ProgramRun run = Run();
  ASSERT_EQ(run.status, 0) << run.output;
  ExpectLines(
      run.output,
      {"How the merge switch decided",
       "XMpLantHomeOVERRIDE: note: names " + Shown(Home()) +
           ", which exists: the XMpLant home is " + Shown(Home() + kolv_test::kPathSeparator),
       ini + ": note: exists: it alone decides whether advanced merging is on",
       ini + ":3:1: note: opens a filter section",
       ini + ":4:1: note: holds \"Merge=\" inside a filter section: the rules file is "
             "\"Advanced_Merge.xml\""});
  EXPECT_EQ(Json(Run("--json"))["switch"]["steps"].size(), 5u);
  EXPECT_EQ(Run("--strict").status, 0) << "a clean home is clean under --strict too";
}

// The switch names the home's rules file with two separators before Filter, as a host receives
// it; every format shows it with one, in the findings, the rules file's name and SARIF's URIs.
TEST_F(HomeCheck, EveryFormatShowsTheSwitchsPathWithOneSeparator) {
  const std::string separator = kolv_test::kPathSeparator;
  const std::filesystem::path rules =
      std::filesystem::path(Home()) / "Filter" / "Advanced_Merge.xml";
  std::filesystem::copy_file(Example("duplicate_key.xml"), rules,
                             std::filesystem::copy_options::overwrite_existing);
  const std::string reported =
      Home() + separator + separator + "Filter" + separator + "Advanced_Merge.xml";
  const std::string shown = Home() + separator + "Filter" + separator + "Advanced_Merge.xml";
  // A path as a JSON document writes it, without its quotes.
  const auto inJson = [](const std::string& path) {
    const std::string text = nlohmann::json(path).dump();
    return text.substr(1, text.size() - 2);
  };
  const std::vector<std::pair<std::string, std::string>> formats = {
      {"text", Field("Rules file", shown)},
      {"gcc", shown + ":9:3: warning: "},
      {"json", "\"rulesFile\": \"" + inJson(shown) + "\""},
      {"sarif", "/home/Filter/Advanced_Merge.xml\""},
      {"checkstyle", "<file name=\"" + shown + "\">"}};
  for (const auto& [format, expected] : formats) {
    SCOPED_TRACE(format);
    const ProgramRun run = Run("--format " + format);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
    for (const std::string& doubled : {reported, inJson(reported), std::string("//Filter")}) {
      EXPECT_EQ(run.output.find(doubled), std::string::npos) << doubled << " in\n" << run.output;
    }
  }
}

// An ini of any size, with lines of any length, is checked as the switch reads it: the key is
// found, in the home and alone, and nothing is refused.
TEST_F(HomeCheck, LargeInisAndLongLinesAreCheckedNotRefused) {
  std::string large = "[filter]\nMerge=Advanced_Merge.xml\n";
  while (large.size() < 70000) {
    large += "Comment=" + std::string(91, 'c') + "\n";
  }
  for (const std::string& text :
       {large, "[general]\n" + std::string(5000, 'x') + "\n[filter]\nMerge=Advanced_Merge.xml\n"}) {
    const std::string ini = WriteIni(text);
    const ProgramRun inHome = Run("--strict");
    EXPECT_EQ(inHome.status, 0) << inHome.output;
    const ProgramRun alone = Run("--strict --ini " + Quote(ini));
    EXPECT_EQ(alone.status, 0) << alone.output;
    EXPECT_TRUE(HasLine(alone.output, "Rules file named", " Advanced_Merge.xml")) << alone.output;
  }
}

TEST_F(HomeCheck, QuietPrintsTheFindingsOnly) {
  const std::string ini = WriteIni("[filter]\n;Merge=old.xml\n");
  const ProgramRun run = Run("--quiet");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, ini +
                            ":2:1: warning: XmPlant.ini has no comment syntax: this line is the "
                            "key line all the same, and names the rules file \"old.xml\" "
                            "[ini-comment]\n");
}

}  // namespace
