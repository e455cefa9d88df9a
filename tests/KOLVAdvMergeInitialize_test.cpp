// The merge switch against XMpLant homes built in a temporary directory, with the two
// environment variables set per case and restored afterwards; then its explanation: the steps
// and findings that a reporter hears for each environment and ini text, and the reason behind
// the answer.
#include "KOLVAdvMergeInitialize.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include "CaseName.h"
#if !defined(_WIN32)
#include "HostileIni.h"
#endif
#include "KOLVAdvMergeReporter.h"
#include "KOLVIniFile.h"
#include "KOLVMergeSwitch.h"
#include "KOLVVisibleText.h"
#include "OpenWatch.h"
#include "TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using Reason = KOLVMergeSwitch::Reason;

constexpr char kOverrideVariable[] = "XMpLantHomeOVERRIDE";
constexpr char kInstallPathVariable[] = "QABInstallPath";
// What the caller's string holds before each call; a result of 0 must leave it so.
constexpr char kCallerText[] = "caller's text";

struct Outcome {
  int result;
  std::string rulesFilePath;
};

// The path written with "/" as separator, in the platform's own separator.
std::string Native(std::string path) {
#if defined(_WIN32)
  for (char& c : path) {
    if (c == '/') {
      c = '\\';
    }
  }
#endif
  return path;
}

// The path the switch reports for a rules file of the home.
std::string Reported(const std::string& home, const std::string& file) {
  return home + Native("/Filter/") + file;
}

std::string WithCrLf(const std::string& text) {
  std::string converted;
  for (const char c : text) {
    converted += c == '\n' ? "\r\n" : std::string(1, c);
  }
  return converted;
}

// Keeps every report it hears.
class Recorder : public KOLVAdvMergeReporter {
 public:
  void Report(const KOLVAdvMergeFinding& finding) override { findings.push_back(finding); }
  std::vector<KOLVAdvMergeFinding> findings;
};

// Homes under a temporary root; both variables start unset and get their old values back.
class MergeSwitchTest : public ::testing::Test {
 protected:
  // A new, empty directory under the temporary root.
  std::string NewDirectory(const std::string& name) {
    const fs::path dir = root_ / (name + std::to_string(++directories_));
    fs::create_directories(dir);
    return dir.string();
  }

  // A new installation directory whose XMpLant home exists; returns the installation directory.
  std::string NewInstall() {
    const std::string install = NewDirectory("install");
    fs::create_directories(HomeOf(install));
    return install;
  }

  static std::string HomeOf(const std::string& install) {
    return install + Native("/resources/XMpLant/");
  }

  // A new home that QABInstallPath names (alone); returns the home, ending with "/".
  std::string NewInstalledHome() {
    const std::string install = NewInstall();
    kolv_test::SetEnv(kInstallPathVariable, install);
    return HomeOf(install);
  }

  static void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static void WriteIni(const std::string& home, const std::string& text) {
    WriteFile(home + "Ini/XmPlant.ini", text);
  }
  static void WriteDefaultRules(const std::string& home) {
    WriteFile(home + "Filter/Advanced_Merge.xml", "<AdvancedMerge/>\n");
  }

  static Outcome Run() {
    std::string rulesFilePath = kCallerText;
    const int result = KOLVAdvMergeInitialize(rulesFilePath);
    return {result, rulesFilePath};
  }

  // Runs the switch and checks the outcome: on when expectedPath is given, else off with the
  // caller's string untouched.
  static void ExpectOutcome(const std::optional<std::string>& expectedPath) {
    const Outcome outcome = Run();
    if (expectedPath) {
      EXPECT_EQ(outcome.result, 1);
      EXPECT_EQ(outcome.rulesFilePath, *expectedPath);
    } else {
      EXPECT_EQ(outcome.result, 0);
      EXPECT_EQ(outcome.rulesFilePath, kCallerText);
    }
  }

 private:
  kolv_test::ScopedEnv override_{kOverrideVariable, std::nullopt};
  kolv_test::ScopedEnv installPath_{kInstallPathVariable, std::nullopt};
  kolv_test::TemporaryDirectory directory_{"merge-switch"};
  const fs::path& root_ = directory_.path();
  int directories_ = 0;
};

// --- what the host sees ---

enum class Ini { kNone, kText, kDirectory };

struct HomeFilesCase {
  const char* name;
  Ini ini;
  const char* iniText;
  bool defaultRulesFile;
  const char* expectedFile;  // in the home's Filter folder; nullptr: off
  Reason reason;
};
void PrintTo(const HomeFilesCase& c, std::ostream* os) {
  *os << c.name;
}

class HomeFiles : public MergeSwitchTest, public ::testing::WithParamInterface<HomeFilesCase> {};

TEST_P(HomeFiles, DecideTheAnswer) {
  const HomeFilesCase& c = GetParam();
  const std::string home = NewInstalledHome();
  if (c.ini == Ini::kText) {
    WriteIni(home, c.iniText);
  } else if (c.ini == Ini::kDirectory) {
    fs::create_directories(home + "Ini/XmPlant.ini");
  }
  if (c.defaultRulesFile) {
    WriteDefaultRules(home);
  }
  ExpectOutcome(c.expectedFile ? std::optional<std::string>(Reported(home, c.expectedFile))
                               : std::nullopt);
  EXPECT_EQ(KOLVMergeSwitch::ReasonName(KOLVMergeSwitch(nullptr).Decide().reason),
            std::string(KOLVMergeSwitch::ReasonName(c.reason)));
}

INSTANTIATE_TEST_SUITE_P(
    MergeSwitch, HomeFiles,
    ::testing::Values(
        HomeFilesCase{"no ini, default rules file", Ini::kNone, "", true, "Advanced_Merge.xml",
                      Reason::kOn},
        HomeFilesCase{"no ini, no default rules file", Ini::kNone, "", false, nullptr,
                      Reason::kNoDefaultRulesFile},
        HomeFilesCase{"ini key decides, named file need not exist", Ini::kText,
                      "[filter]\nMerge=MyRules.xml\n", true, "MyRules.xml", Reason::kOn},
        HomeFilesCase{"ini without key, no fallback to default", Ini::kText, "[filter]\nOther=1\n",
                      true, nullptr, Reason::kNoKey},
        HomeFilesCase{"empty ini, no fallback to default", Ini::kText, "", true, nullptr,
                      Reason::kNoKey},
        // Linux opens a directory for reading, but reading it fails (EISDIR); Windows refuses
        // to open it. Either way the file cannot be read, with no fallback to the default.
        HomeFilesCase{"ini is a directory that cannot be read", Ini::kDirectory, "", true, nullptr,
                      Reason::kIniUnreadable}),
    kolv_test::CaseNameOfRow());

TEST_F(MergeSwitchTest, DefaultRulesPathDoublesTheSeparatorBeforeFilter) {
  const std::string install = NewInstall();
  WriteDefaultRules(HomeOf(install));
  kolv_test::SetEnv(kInstallPathVariable, install);
  ExpectOutcome(install + Native("/resources/XMpLant//Filter/Advanced_Merge.xml"));
}

// Each case names its directories with {A} and {B} (installations whose homes hold the
// default rules file), {O} (an override directory holding it) and {M} (a path that does
// not exist), and writes "/" for the platform's separator.
struct DiscoveryCase {
  const char* name;
  std::optional<std::string> overrideValue;
  std::optional<std::string> installPath;
  const char* expectedHome;  // nullptr: no usable home, off
  bool triesRootEntry;       // the empty entry is tried before the result is known
};
void PrintTo(const DiscoveryCase& c, std::ostream* os) {
  *os << c.name;
}

class HomeDiscovery : public MergeSwitchTest, public ::testing::WithParamInterface<DiscoveryCase> {
 protected:
  void SetUp() override {
    a_ = NewInstall();
    b_ = NewInstall();
    o_ = NewDirectory("override");
    m_ = NewDirectory("missing") + "/absent";
    WriteDefaultRules(HomeOf(a_));
    WriteDefaultRules(HomeOf(b_));
    WriteDefaultRules(o_ + Native("/"));
  }

  std::string Expand(std::string text) const {
    const std::pair<const char*, const std::string*> names[] = {
        {"{A}", &a_}, {"{B}", &b_}, {"{O}", &o_}, {"{M}", &m_}};
    for (const auto& [name, dir] : names) {
      for (std::size_t at; (at = text.find(name)) != std::string::npos;) {
        text.replace(at, 3, *dir);
      }
    }
    return Native(text);
  }
  std::optional<std::string> Expand(const std::optional<std::string>& text) const {
    return text ? std::optional<std::string>(Expand(*text)) : std::nullopt;
  }

 private:
  std::string a_, b_, o_, m_;
};

TEST_P(HomeDiscovery, FindsTheHome) {
  const DiscoveryCase& c = GetParam();
  if (c.triesRootEntry && kolv_test::RootHomeExists()) {
    GTEST_SKIP() << "the root's resources/XMpLant exists";
  }
  if (!kolv_test::kEnvKeepsEmptyValues && (c.overrideValue == "" || c.installPath == "")) {
    GTEST_SKIP() << "the runtime cannot hold an empty variable";
  }
  kolv_test::SetEnv(kOverrideVariable, Expand(c.overrideValue));
  kolv_test::SetEnv(kInstallPathVariable, Expand(c.installPath));
  ExpectOutcome(c.expectedHome ? std::optional<std::string>(Reported(
                                     Expand(std::string(c.expectedHome)), "Advanced_Merge.xml"))
                               : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    MergeSwitch, HomeDiscovery,
    ::testing::Values(
        DiscoveryCase{"neither variable set", std::nullopt, std::nullopt, nullptr, false},
        DiscoveryCase{"override names an existing directory", "{O}", std::nullopt, "{O}/", false},
        DiscoveryCase{"override ending with a separator gets another", "{O}/", std::nullopt,
                      "{O}//", false},
        DiscoveryCase{"override wins over a valid install list", "{O}", "{A}", "{O}/", false},
        DiscoveryCase{"missing override does not fall back", "{M}", "{A}", nullptr, false},
        DiscoveryCase{"empty override does not fall back", "", "{A}", nullptr, false},
        DiscoveryCase{"first existing entry wins", std::nullopt, "{A};{B}",
                      "{A}/resources/XMpLant/", false},
        DiscoveryCase{"missing entry is skipped", std::nullopt, "{M};{B}", "{B}/resources/XMpLant/",
                      false},
        DiscoveryCase{"leading empty entry", std::nullopt, ";{B}", "{B}/resources/XMpLant/", true},
        DiscoveryCase{"doubled separator", std::nullopt, "{M};;{B}", "{B}/resources/XMpLant/",
                      true},
        DiscoveryCase{"trailing separator", std::nullopt, "{A};", "{A}/resources/XMpLant/", false},
        DiscoveryCase{"trailing separator after a missing entry", std::nullopt, "{M};", nullptr,
                      true},
        DiscoveryCase{"empty list", std::nullopt, "", nullptr, true},
        DiscoveryCase{"list of empty entries", std::nullopt, ";;", nullptr, true},
        DiscoveryCase{"entries are not trimmed", std::nullopt, " {A};{A} ", nullptr, false},
        DiscoveryCase{"entries are not unquoted", std::nullopt, "\"{A}\"", nullptr, false}),
    kolv_test::CaseNameOfRow());

TEST_F(MergeSwitchTest, OverrideWinsEvenWhenItDoesNotExist) {
  const std::string home = NewInstalledHome();
  WriteIni(home, "[filter]\nMerge=Valid.xml\n");
  kolv_test::SetEnv(kOverrideVariable, NewDirectory("gone") + Native("/absent"));
  ExpectOutcome(std::nullopt);
}

TEST_F(MergeSwitchTest, OverrideHomeLocatesTheIni) {
  const std::string dir = NewDirectory("override");
  WriteIni(dir + Native("/"), "[filter]\nMerge=Mine.xml\n");
  kolv_test::SetEnv(kOverrideVariable, dir);
  ExpectOutcome(dir + Native("//Filter/Mine.xml"));
}

struct ScanCase {
  std::string name;
  std::string ini;
  std::optional<std::string> value;  // nullopt: no qualifying key, off
};
void PrintTo(const ScanCase& c, std::ostream* os) {
  *os << c.name;
}

// Lines of 100 bytes, as many as make at least `bytes`.
std::string FillerLines(std::size_t bytes) {
  std::string lines;
  while (lines.size() < bytes) {
    lines += "Comment=" + std::string(91, 'c') + "\n";
  }
  return lines;
}

std::vector<ScanCase> ScanCases() {
  using namespace std::string_literals;
  const std::string longValue(300, 'v');
  const std::string filler(252, 'y');
  const std::string longKey = "[filter]\nMerge=" + longValue;
  // Longer than what the scan keeps of a line's text behind its first "=" while it does not yet
  // know that the line is the key line.
  const std::string farText(70000, 'f');
  return {
      {"key in the filter section", "[filter]\nMerge=MyRules.xml\n", "MyRules.xml"},
      {"key after other keys and a blank line", "[filter]\nA=1\n\nMerge=R.xml\n", "R.xml"},
      {"key before the header", "Merge=A.xml\n[filter]\n", std::nullopt},
      {"key in a later section", "[filter]\nX=1\n[other]\nMerge=A.xml\n", std::nullopt},
      {"first qualifying line wins", "[filter]\nMerge=first\nMerge=second\n", "first"},
      {"two filter sections are both searched",
       "[filter]\nA=1\n[other]\nMerge=B.xml\n[filter]\nMerge=C.xml\n", "C.xml"},
      {"header with capital F", "[Filter]\nMerge=A.xml\n", std::nullopt},
      {"header with a blank behind", "[filter] \nMerge=A.xml\n", std::nullopt},
      {"header with a blank before", " [filter]\nMerge=A.xml\n", std::nullopt},
      {"AutoMerge= matches", "[filter]\nAutoMerge=A.xml\n", "A.xml"},
      {"merge= in lower case does not", "[filter]\nmerge=A.xml\n", std::nullopt},
      {"blank before the equals sign does not", "[filter]\nMerge =A.xml\n", std::nullopt},
      {"no comment syntax", "[filter]\n;Merge=x.xml\n", "x.xml"},
      {"value behind the first equals sign", "[filter]\nX=1 Merge=R.xml\n", "1 Merge=R.xml"},
      {"blanks and quotes kept", "[filter]\nMerge= \"My Rules.xml\" \n", " \"My Rules.xml\" "},
      {"empty value is a value", "[filter]\nMerge=\n", ""},
      {"last line without line end", "[filter]\nMerge=Last.xml", "Last.xml"},
      {"header line itself is never searched", "[filter]\n[filter]Merge=A.xml\n", std::nullopt},
      {"a bracket line ends the section", "[filter]\n[\nMerge=A.xml\n", std::nullopt},
      {"lone CR is an ordinary character", "[filter]\rMerge=A.xml\n", std::nullopt},
      {"lone CR inside a value", "[filter]\nMerge=A\rB.xml\n", "A\rB.xml"},
      {"header alone", "[filter]\n", std::nullopt},
      {"empty file", "", std::nullopt},
      // Lines longer than 255 characters are read whole; read in pieces of 255 characters,
      // each of these would give another outcome.
      {"long value kept whole", "[filter]\nMerge=" + longValue + "\n", longValue},
      {"key across the 255th character", "[filter]\n" + filler + "Merge=Far.xml\n", "Far.xml"},
      {"tail of a long line is no header", std::string(255, 'x') + "[filter]\nMerge=False.xml\n",
       std::nullopt},
      {"tail of a long line does not end the section",
       "[filter]\n" + std::string(255, 'x') + "[other]\nMerge=A.xml\n", "A.xml"},
      {"long line after the key line is not read", longKey + "\n" + std::string(60000, 'x'),
       longValue},
      // No size or line length switches merging off: the file is read to the key line.
      {"line of 5,000 bytes before the key", std::string(5000, 'x') + "\n" + longKey, longValue},
      {"line of 5,000 bytes in the section before the key",
       "[filter]\nA=" + std::string(5000, 'x') + "\nMerge=R.xml\n", "R.xml"},
      {"70 KB ini with the key on line 2", "[filter]\nMerge=R.xml\n" + FillerLines(70000), "R.xml"},
      {"70 KB ini with the key on its last line",
       "[filter]\n" + FillerLines(70000) + "Merge=Last.xml\n", "Last.xml"},
      {"value of 70,000 bytes kept whole", "[filter]\nMerge=" + farText + "\n", farText},
      {"key 70,000 bytes behind the first equals sign", "[filter]\nX=" + farText + " Merge=R.xml\n",
       farText + " Merge=R.xml"},
      {"70,000 bytes behind an equals sign without the key", "[filter]\nX=" + farText + "\n",
       std::nullopt},
      // A NUL byte ends the text of its line, as it ends a C string.
      {"NUL ends the value", "[filter]\nMerge=R.xml\0old.xml\n"s, "R.xml"},
      {"NUL right behind the key", "[filter]\nMerge=\0R.xml\n"s, ""},
      {"NUL hides a key behind it", "[filter]\nX\0Merge=R.xml\n"s, std::nullopt},
      {"NUL hides the equals sign of the key", "[filter]\nMerge\0=R.xml\n"s, std::nullopt},
      {"NUL hides the first equals sign", "[filter]\nMerge\0=X Merge=R.xml\n"s, std::nullopt},
      {"header with a NUL behind is none", "[filter]\0\nMerge=A.xml\n"s, std::nullopt},
      {"NUL line does not end the section", "[filter]\n\0[other]\nMerge=A.xml\n"s, "A.xml"},
      {"NUL keeps a CR before it", "[filter]\nMerge=R\r\0\n"s, "R\r"},
      {"line of NULs before the key", "[filter]\n"s + std::string(5000, '\0') + "\nMerge=R.xml\n",
       "R.xml"},
  };
}

// Each scan case twice, with LF and with CR LF line ends.
std::vector<ScanCase> ScanCasesWithBothLineEnds() {
  std::vector<ScanCase> cases;
  for (const bool crLf : {false, true}) {
    for (ScanCase c : ScanCases()) {
      c.name += crLf ? " CR LF" : " LF";
      if (crLf) {
        c.ini = WithCrLf(c.ini);
      }
      cases.push_back(std::move(c));
    }
  }
  return cases;
}

class FilterSectionScan : public MergeSwitchTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(FilterSectionScan, OfTheHomesIni) {
  const ScanCase& c = GetParam();
  const std::string home = NewInstalledHome();
  WriteIni(home, c.ini);
  ExpectOutcome(c.value ? std::optional<std::string>(Reported(home, *c.value)) : std::nullopt);
}

// The same text scanned in memory gives the same value.
TEST_P(FilterSectionScan, InMemory) {
  const ScanCase& c = GetParam();
  EXPECT_EQ(KOLVMergeSwitch(nullptr).ScanIni(c.ini, "XmPlant.ini").value, c.value);
}

// And so it does read in pieces cut anywhere: a header, a key or a CR LF split between two
// reads is read as if it came in one.
TEST_P(FilterSectionScan, InPiecesOfAnySize) {
  const ScanCase& c = GetParam();
  for (const std::size_t bytes : {1, 2, 3, 5, 7, 4096}) {
    KOLVIniFile pieces(c.ini, bytes);
    EXPECT_EQ(KOLVMergeSwitch(nullptr).ScanIniFile(pieces, "XmPlant.ini").value, c.value)
        << "pieces of " << bytes;
  }
}

INSTANTIATE_TEST_SUITE_P(MergeSwitch, FilterSectionScan,
                         ::testing::ValuesIn(ScanCasesWithBothLineEnds()),
                         kolv_test::CaseNameOfRow());

// Paths longer than 255 characters are composed whole; the file system decides.
TEST_F(MergeSwitchTest, LongPathsAreComposedWhole) {
#if defined(_WIN32)
  GTEST_SKIP() << "paths beyond MAX_PATH depend on the system's long-path setting";
#endif
  fs::path install = NewDirectory("install");
  for (int level = 0; level < 3; ++level) {
    install /= std::string(100, static_cast<char>('a' + level));
  }
  const std::string home = HomeOf(install.string());
  fs::create_directories(home);
  ASSERT_GT(home.size(), 300u);
  kolv_test::SetEnv(kInstallPathVariable, install.string());

  WriteDefaultRules(home);
  ExpectOutcome(Reported(home, "Advanced_Merge.xml"));
  WriteIni(home, "[filter]\nMerge=Deep.xml\n");
  ExpectOutcome(Reported(home, "Deep.xml"));
}

// Windows text mode ends a file at its first Ctrl-Z, and the switch reads the ini as that mode
// does there; elsewhere a Ctrl-Z is an ordinary byte.
struct CtrlZCase {
  const char* name;
  std::string ini;
  std::optional<std::string> onWindows;  // the value; nullopt: no key line
  std::optional<std::string> elsewhere;
};
void PrintTo(const CtrlZCase& c, std::ostream* os) {
  *os << c.name;
}

class CtrlZ : public MergeSwitchTest, public ::testing::WithParamInterface<CtrlZCase> {};

TEST_P(CtrlZ, EndsTheIniOnWindowsOnly) {
  const CtrlZCase& c = GetParam();
#if defined(_WIN32)
  const std::optional<std::string>& value = c.onWindows;
#else
  const std::optional<std::string>& value = c.elsewhere;
#endif
  const std::string home = NewInstalledHome();
  WriteIni(home, c.ini);
  ExpectOutcome(value ? std::optional<std::string>(Reported(home, *value)) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    MergeSwitch, CtrlZ,
    ::testing::Values(
        CtrlZCase{"after the value", "[filter]\r\nMerge=R.xml\x1A", "R.xml", "R.xml\x1A"},
        CtrlZCase{"inside the value", "[filter]\r\nMerge=R\x1A.xml\r\n", "R", "R\x1A.xml"},
        CtrlZCase{"before the key line", "[filter]\r\n\x1A\r\nMerge=R.xml\r\n", std::nullopt,
                  "R.xml"}),
    kolv_test::CaseNameOfRow());

TEST_F(MergeSwitchTest, EveryCallReadsTheEnvironmentAndFilesAgain) {
  const std::string home = NewInstalledHome();
  ExpectOutcome(std::nullopt);
  WriteDefaultRules(home);
  ExpectOutcome(Reported(home, "Advanced_Merge.xml"));
  WriteIni(home, "[filter]\nMerge=Changed.xml\n");
  ExpectOutcome(Reported(home, "Changed.xml"));
  kolv_test::UnsetEnv(kInstallPathVariable);
  ExpectOutcome(std::nullopt);
}

// --- the explanation ---

// "WHERE CODE" of one report: the variable, or "ini" / "default" for the two files with
// ":LINE" when it names a line; CODE is "note" for a step.
std::string Step(const KOLVAdvMergeFinding& finding) {
  std::string where = finding.variable;
  if (where.empty()) {
    const std::string& file = finding.file;
    where = file.size() >= 11 && file.compare(file.size() - 11, 11, "XmPlant.ini") == 0 ? "ini"
                                                                                        : "default";
    if (finding.line != 0) {
      where += ":" + std::to_string(finding.line);
    }
  }
  return where + " " + (finding.code.empty() ? "note" : finding.code);
}

// Environment and files, named as in HomeDiscovery ({H}: the installation whose home holds
// the files of the case; {M}: missing).
// Why no home was found, as a value of the answer: {M} is a missing path, {H} an install.
struct HomeMissCase {
  const char* name;
  std::optional<std::string> overrideValue;
  std::optional<std::string> installPath;
  KOLVMergeSwitch::HomeMiss miss;
};
void PrintTo(const HomeMissCase& c, std::ostream* os) {
  *os << c.name;
}

class HomeMissReason : public MergeSwitchTest,
                       public ::testing::WithParamInterface<HomeMissCase> {};

TEST_P(HomeMissReason, AnswerSaysWhyThereIsNoHome) {
  const HomeMissCase& c = GetParam();
  const std::string missing = NewDirectory("missing") + Native("/absent");
  const std::string install = NewInstall();
  const auto expand = [&](std::optional<std::string> text) {
    if (text && *text == "{M}") {
      text = missing;
    } else if (text && *text == "{H}") {
      text = install;
    }
    return text;
  };
  kolv_test::SetEnv(kOverrideVariable, expand(c.overrideValue));
  kolv_test::SetEnv(kInstallPathVariable, expand(c.installPath));
  const KOLVMergeSwitch::Answer answer = KOLVMergeSwitch(nullptr).Decide();
  EXPECT_EQ(answer.homeMiss, c.miss);
  EXPECT_EQ(answer.reason == Reason::kNoHome, c.miss != KOLVMergeSwitch::HomeMiss::kNone);
}

INSTANTIATE_TEST_SUITE_P(
    MergeSwitch, HomeMissReason,
    ::testing::Values(
        HomeMissCase{"neither variable", std::nullopt, std::nullopt,
                     KOLVMergeSwitch::HomeMiss::kNoVariable},
        HomeMissCase{"override missing", "{M}", "{H}", KOLVMergeSwitch::HomeMiss::kOverrideMissing},
        HomeMissCase{"no entry", std::nullopt, "{M}", KOLVMergeSwitch::HomeMiss::kNoEntry},
        HomeMissCase{"install found", std::nullopt, "{H}", KOLVMergeSwitch::HomeMiss::kNone}),
    kolv_test::CaseNameOfRow());

struct ExplainCase {
  const char* name;
  std::optional<std::string> overrideValue;
  std::optional<std::string> installPath;
  std::optional<std::string> ini;  // the home's Ini/XmPlant.ini; nullopt: none
  bool defaultRulesFile;
  Reason reason;
  std::vector<std::string> steps;  // Step() of every report, in order
};
void PrintTo(const ExplainCase& c, std::ostream* os) {
  *os << c.name;
}

class Explanation : public MergeSwitchTest, public ::testing::WithParamInterface<ExplainCase> {};

TEST_P(Explanation, StepsAndAnswer) {
  const ExplainCase& c = GetParam();
  const std::string install = NewInstall();
  const std::string missing = NewDirectory("missing") + Native("/absent");
  const auto expand = [&](const std::optional<std::string>& text) -> std::optional<std::string> {
    if (!text) {
      return std::nullopt;
    }
    std::string expanded = *text;
    for (const auto& [name, dir] : {std::pair{"{H}", &install}, std::pair{"{M}", &missing}}) {
      for (std::size_t at; (at = expanded.find(name)) != std::string::npos;) {
        expanded.replace(at, 3, *dir);
      }
    }
    return expanded;
  };
  if (c.ini) {
    WriteIni(HomeOf(install), *c.ini);
  }
  if (c.defaultRulesFile) {
    WriteDefaultRules(HomeOf(install));
  }
  kolv_test::SetEnv(kOverrideVariable, expand(c.overrideValue));
  kolv_test::SetEnv(kInstallPathVariable, expand(c.installPath));

  Recorder recorder;
  const KOLVMergeSwitch::Answer answer = KOLVMergeSwitch(&recorder).Decide();
  std::vector<std::string> steps;
  for (const KOLVAdvMergeFinding& finding : recorder.findings) {
    steps.push_back(Step(finding));
  }
  EXPECT_EQ(steps, c.steps);
  EXPECT_EQ(KOLVMergeSwitch::ReasonName(answer.reason),
            std::string(KOLVMergeSwitch::ReasonName(c.reason)));

  // The host's entry, which passes no reporter, gives the answer that the reported decision
  // (the checker's entry) gave.
  const Outcome host = Run();
  EXPECT_EQ(host.result, c.reason == Reason::kOn ? 1 : 0);
  EXPECT_EQ(host.rulesFilePath, host.result == 1 ? answer.rulesFilePath : kCallerText);
}

INSTANTIATE_TEST_SUITE_P(
    MergeSwitch, Explanation,
    ::testing::Values(
        ExplainCase{"neither variable set",
                    std::nullopt,
                    std::nullopt,
                    std::nullopt,
                    true,
                    Reason::kNoHome,
                    {"XMpLantHomeOVERRIDE note", "QABInstallPath no-home"}},
        ExplainCase{"override names a missing folder",
                    "{M}",
                    "{H}",
                    std::nullopt,
                    true,
                    Reason::kNoHome,
                    {"XMpLantHomeOVERRIDE override-missing"}},
        ExplainCase{"override home with the default rules file",
                    "{H}/resources/XMpLant",
                    std::nullopt,
                    std::nullopt,
                    true,
                    Reason::kOn,
                    {"XMpLantHomeOVERRIDE note", "ini note", "default note"}},
        ExplainCase{"each entry of the install list",
                    std::nullopt,
                    "{M};{H}",
                    std::nullopt,
                    true,
                    Reason::kOn,
                    {"XMpLantHomeOVERRIDE note", "QABInstallPath note", "QABInstallPath note",
                     "ini note", "default note"}},
        ExplainCase{"no entry leads to a home",
                    std::nullopt,
                    "{M}",
                    std::nullopt,
                    true,
                    Reason::kNoHome,
                    {"XMpLantHomeOVERRIDE note", "QABInstallPath note", "QABInstallPath no-home"}},
        ExplainCase{"neither ini nor default rules file",
                    std::nullopt,
                    "{H}",
                    std::nullopt,
                    false,
                    Reason::kNoDefaultRulesFile,
                    {"XMpLantHomeOVERRIDE note", "QABInstallPath note", "ini note",
                     "default no-rules-file"}},
        ExplainCase{"key line of the ini",
                    std::nullopt,
                    "{H}",
                    "[general]\nX=1\n[filter]\nMerge=R.xml\n",
                    true,
                    Reason::kOn,
                    {"XMpLantHomeOVERRIDE note", "QABInstallPath note", "ini note", "ini:3 note",
                     "ini:4 note", "ini:4 note"}},
        ExplainCase{
            "empty ini",
            std::nullopt,
            "{H}",
            "",
            true,
            Reason::kNoKey,
            {"XMpLantHomeOVERRIDE note", "QABInstallPath note", "ini note", "ini ini-no-key"}},
        ExplainCase{"misspelt key",
                    std::nullopt,
                    "{H}",
                    "[filter]\nMerg=x.xml\n",
                    true,
                    Reason::kNoKey,
                    {"XMpLantHomeOVERRIDE note", "QABInstallPath note", "ini note", "ini:1 note",
                     "ini:2 ini-key-misspelled", "ini ini-no-key"}},
        ExplainCase{"section ends before the key",
                    std::nullopt,
                    "{H}",
                    "[filter]\n[output]\nMerge=x.xml\n",
                    true,
                    Reason::kNoKey,
                    {"XMpLantHomeOVERRIDE note", "QABInstallPath note", "ini note", "ini:1 note",
                     "ini:2 note", "ini:3 ini-key-outside-filter", "ini ini-no-key"}}),
    kolv_test::CaseNameOfRow());

#if !defined(_WIN32)
// The ini's path comes from the environment, never through the host string: a home whose name
// is not UTF-8 (Latin-1, as an older installer may have written it) is read as it is named.
TEST_F(MergeSwitchTest, IniOfAHomeNamedInLatin1IsRead) {
  const std::string home = NewDirectory("Anlage_M\xFCnchen") + "/";
  WriteIni(home, "[filter]\nMerge=Mine.xml\n");
  kolv_test::SetEnv(kOverrideVariable, home.substr(0, home.size() - 1));
  ExpectOutcome(home + "/Filter/Mine.xml");
}

// A directory is no regular file: it is refused at its open, before a read.
TEST_F(MergeSwitchTest, IniThatCannotBeReadIsExplained) {
  const std::string home = NewInstalledHome();
  fs::create_directories(home + "Ini/XmPlant.ini");
  Recorder recorder;
  EXPECT_EQ(KOLVMergeSwitch(&recorder).Decide().reason, Reason::kIniUnreadable);
  ASSERT_FALSE(recorder.findings.empty());
  EXPECT_EQ(Step(recorder.findings.back()), "ini ini-unreadable");
}

// A hole of a sparse file reads as the zeros it stands for, though the switch skips it unread:
// it ends the text of the line it falls in, and a line end behind it ends that line.
struct HoleCase {
  const char* name;
  std::string before;  // the text before the hole
  std::string after;   // the text behind it
  std::optional<std::string> value;
};
void PrintTo(const HoleCase& c, std::ostream* os) {
  *os << c.name;
}

class SparseIni : public MergeSwitchTest, public ::testing::WithParamInterface<HoleCase> {};

TEST_P(SparseIni, HoleReadsAsZeros) {
  const HoleCase& c = GetParam();
  const std::string home = NewInstalledHome();
  WriteIni(home, c.before);
  const std::string ini = home + "Ini/XmPlant.ini";
  const off_t hole = off_t{1} << 30;
  {
    const int descriptor = open(ini.c_str(), O_WRONLY);
    ASSERT_GE(descriptor, 0);
    const ssize_t written = pwrite(descriptor, c.after.data(), c.after.size(),
                                   static_cast<off_t>(c.before.size()) + hole);
    close(descriptor);
    ASSERT_EQ(written, static_cast<ssize_t>(c.after.size()));
  }
  ExpectOutcome(c.value ? std::optional<std::string>(Reported(home, *c.value)) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    MergeSwitch, SparseIni,
    ::testing::Values(
        HoleCase{"key on the line behind the hole", "[filter]\n", "\nMerge=R.xml\n", "R.xml"},
        HoleCase{"key behind the hole on its line", "[filter]\nX=", "Merge=R.xml\n", std::nullopt},
        HoleCase{"hole ends the value", "[filter]\nMerge=R", ".xml\n", "R"},
        HoleCase{"hole ends no section", "[filter]\nA=", "\n[other]\nMerge=R.xml\n", std::nullopt},
        HoleCase{"hole inside the section", "[filter]\nA=1\n", "\nB=2\nMerge=R.xml\n", "R.xml"}),
    kolv_test::CaseNameOfRow());

// What Ini/XmPlant.ini is made into, each a file that exists but cannot be read as an ini, or a
// sparse file of 4 GiB: merging is off with the finding that says why, or on with the key that
// the sparse file holds; the call returns at once (it runs in a child process that the test
// ends, failing, after a generous 30 s), its memory grows by less than 100 MB, and it opens the
// ini once and nothing else.
class HostileIniFile : public MergeSwitchTest,
                       public ::testing::WithParamInterface<kolv_test::HostileIni> {
 protected:
  void TearDown() override {
    if (!ini_.empty()) {
      kolv_test::RestoreRights(ini_);
    }
  }

  // Runs `call` in a child process; its text, or nullopt when the child did not finish in
  // time or did not exit normally.
  static std::optional<std::string> InChild(const std::function<std::string()>& call) {
    int channel[2];
    if (pipe(channel) != 0) {
      return std::nullopt;
    }
    std::cout.flush();
    const pid_t child = fork();
    if (child == 0) {
      close(channel[0]);
      const std::string text = call();
      _exit(write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0
                                                                                             : 3);
    }
    close(channel[1]);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (child > 0 && waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        close(channel[0]);
        return std::nullopt;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<std::size_t>(n));
    }
    close(channel[0]);
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::optional(text)
                                                                      : std::nullopt;
  }

  static long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
  }

  std::string ini_;
};

TEST_P(HostileIniFile, IsAnsweredAtOnceWithItsReason) {
  const kolv_test::HostileIni& c = GetParam();
  if (c.needsRights && geteuid() == 0) {
    GTEST_SKIP() << "root reads the file whatever its rights";
  }
  const std::string home = NewInstalledHome();
  WriteDefaultRules(home);
  fs::create_directories(home + "Ini");
  ini_ = home + "Ini/XmPlant.ini";
  c.make(ini_);

  const std::optional<std::string> seen = InChild([&] {
    const long before = PeakKilobytes();
    std::string path = kCallerText;
    const int result = KOLVAdvMergeInitialize(path);
    Recorder recorder;
    const kolv_test::OpenWatch watch;
    const Reason reason = KOLVMergeSwitch(&recorder).Decide().reason;
    const bool opensTheIniOnce = kolv_test::OpenedExactly(watch.Opened(), {ini_});
    const bool small = PeakKilobytes() - before < 100 * 1024;
    const std::string last = recorder.findings.empty() ? "" : recorder.findings.back().code;
    return std::to_string(result) +
           (path == kCallerText                            ? " kept "
            : path == Reported(home, "Advanced_Merge.xml") ? " named "
                                                           : " changed ") +
           KOLVMergeSwitch::ReasonName(reason) + " " + (last.empty() ? "note" : last) +
           (opensTheIniOnce ? " one-open" : " other-opens") + (small ? " small" : " large");
  });
  ASSERT_TRUE(seen) << "the call did not return";
  const std::string answer =
      c.code == nullptr ? "1 named on note" : std::string("0 kept ") + c.reason + " " + c.code;
  EXPECT_EQ(*seen, answer + " one-open small");
}

INSTANTIATE_TEST_SUITE_P(MergeSwitch, HostileIniFile, ::testing::ValuesIn(kolv_test::HostileInis()),
                         kolv_test::CaseNameOfRow());
#endif

// The installation list is tried within its bounds: an entry too long to name a path is passed
// over without a look, and a home behind the last entry tried is not found.
TEST_F(MergeSwitchTest, InstallListIsTriedWithinItsBounds) {
  const std::string install = NewInstall();
  WriteDefaultRules(HomeOf(install));
  const std::string found = Reported(HomeOf(install), "Advanced_Merge.xml");
  kolv_test::SetEnv(kInstallPathVariable,
                    std::string(KOLVMergeSwitch::kMaxPathBytes, 'x') + ";" + install);
  ExpectOutcome(found);

  // Short, so that the whole list fits into a Windows environment variable (32,767 characters).
  const std::string missing = "absent-install";
  std::string before;
  for (unsigned long entry = 1; entry < KOLVMergeSwitch::kMaxInstallEntries; ++entry) {
    before += missing + ";";
  }
  kolv_test::SetEnv(kInstallPathVariable, before + install);
  ExpectOutcome(found);
  kolv_test::SetEnv(kInstallPathVariable, before + missing + ";" + install);
  ExpectOutcome(std::nullopt);
  Recorder recorder;
  EXPECT_EQ(KOLVMergeSwitch(&recorder).Decide().reason, Reason::kNoHome);
  ASSERT_FALSE(recorder.findings.empty());
  EXPECT_EQ(Step(recorder.findings.back()), "QABInstallPath install-list-too-long");
}

// An ini text scanned in memory: the warnings it gets (code, line, column), the value, and a
// phrase of the first warning's message.
struct IniFindingsCase {
  const char* name;
  std::string ini;
  std::optional<std::string> value;
  std::vector<std::string> warnings;  // "code@line:column"
  const char* phrase;                 // in the first warning's message; nullptr: none
};
void PrintTo(const IniFindingsCase& c, std::ostream* os) {
  *os << c.name;
}

class IniFindings : public ::testing::TestWithParam<IniFindingsCase> {};

TEST_P(IniFindings, NameTheFaultAndItsLine) {
  const IniFindingsCase& c = GetParam();
  Recorder recorder;
  const KOLVMergeSwitch::IniScan scan = KOLVMergeSwitch(&recorder).ScanIni(c.ini, "XmPlant.ini");
  EXPECT_EQ(scan.value, c.value);
  std::vector<std::string> warnings;
  const KOLVAdvMergeFinding* first = nullptr;
  for (const KOLVAdvMergeFinding& finding : recorder.findings) {
    if (finding.severity != KOLVAdvMergeFinding::Severity::kNote) {
      warnings.push_back(finding.code + "@" + std::to_string(finding.line) + ":" +
                         std::to_string(finding.column));
      first = first != nullptr ? first : &finding;
    }
  }
  EXPECT_EQ(warnings, c.warnings);
  for (const KOLVAdvMergeFinding& finding : recorder.findings) {
    EXPECT_TRUE(KOLVIsVisibleText(finding.message)) << finding.message;
  }
  if (c.phrase != nullptr) {
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->message.find(c.phrase), std::string::npos) << first->message;
  }
}

INSTANTIATE_TEST_SUITE_P(
    MergeSwitch, IniFindings,
    ::testing::Values(
        IniFindingsCase{"sample home ini is clean",
                        "[general]\nUnits=mm\n[filter]\nMerge=Advanced_Merge.xml\n[output]\n",
                        "Advanced_Merge.xml",
                        {},
                        nullptr},
        IniFindingsCase{"key typo",
                        "[filter]\nMerg=x.xml\n",
                        std::nullopt,
                        {"ini-key-misspelled@2:1", "ini-no-key@0:0"},
                        "did you mean \"Merge=\"?"},
        IniFindingsCase{"key in lower case",
                        "[filter]\nmerge=x.xml\n",
                        std::nullopt,
                        {"ini-key-misspelled@2:1", "ini-no-key@0:0"},
                        "case-sensitive"},
        IniFindingsCase{"blanks around the equals sign",
                        "[filter]\nMerge = x.xml\n",
                        std::nullopt,
                        {"ini-key-misspelled@2:1", "ini-no-key@0:0"},
                        "no blank before \"=\""},
        IniFindingsCase{
            "section name with a plural s",
            "[filters]\nMerge=x.xml\n",
            std::nullopt,
            {"ini-section-misspelled@1:1", "ini-key-outside-filter@2:1", "ini-no-key@0:0"},
            "did you mean \"[filter]\"?"},
        IniFindingsCase{
            "section name with a capital",
            "[Filter]\nMerge=x.xml\n",
            std::nullopt,
            {"ini-section-misspelled@1:1", "ini-key-outside-filter@2:1", "ini-no-key@0:0"},
            "case-sensitive"},
        IniFindingsCase{
            "header with a trailing blank",
            "[filter] \nMerge=x.xml\n",
            std::nullopt,
            {"ini-section-misspelled@1:1", "ini-key-outside-filter@2:1", "ini-no-key@0:0"},
            "no blank before or behind"},
        IniFindingsCase{"key before any section",
                        "Merge=x.xml\n[filter]\n",
                        std::nullopt,
                        {"ini-key-outside-filter@1:1", "ini-no-key@0:0"},
                        "before any section header"},
        IniFindingsCase{"UTF-8 byte order mark",
                        "\xEF\xBB\xBF[filter]\nMerge=x.xml\n",
                        std::nullopt,
                        {"ini-bom@1:1", "ini-key-outside-filter@2:1", "ini-no-key@0:0"},
                        "save the file without a byte order mark"},
        IniFindingsCase{"UTF-16 with its byte order mark",
                        std::string("\xFF\xFE[\0f\0i\0l\0t\0e\0r\0]\0\n\0", 20),
                        std::nullopt,
                        {"ini-not-text@1:1", "ini-no-key@0:0"},
                        "UTF-16"},
        IniFindingsCase{"UTF-16 without a byte order mark",
                        std::string("[\0f\0i\0l\0t\0e\0r\0]\0\n\0", 18),
                        std::nullopt,
                        {"ini-not-text@1:2", "ini-no-key@0:0"},
                        "UTF-16"},
        IniFindingsCase{"empty file", "", std::nullopt, {"ini-no-key@0:0"}, "is empty"},
        IniFindingsCase{"no filter header",
                        "[general]\nX=1\n",
                        std::nullopt,
                        {"ini-no-key@0:0"},
                        "exactly \"[filter]\""},
        IniFindingsCase{"commented-out key",
                        "[filter]\n;Merge=old.xml\n",
                        "old.xml",
                        {"ini-comment@2:1"},
                        "no comment syntax"},
        IniFindingsCase{"quoted value",
                        "[filter]\nMerge=\"x.xml\"\n",
                        "\"x.xml\"",
                        {"ini-quoted-value@2:7"},
                        "quotes are not removed"},
        IniFindingsCase{"trailing blank in the value",
                        "[filter]\nMerge=x.xml \n",
                        "x.xml ",
                        {"ini-value-blanks@2:7"},
                        "\"x.xml \""},
        IniFindingsCase{"value behind another key's equals sign",
                        "[filter]\nX=1 Merge=R.xml\n",
                        "1 Merge=R.xml",
                        {"ini-value-after-first-equals@2:3"},
                        "first \"=\""},
        IniFindingsCase{"key inside a longer name",
                        "[filter]\nAutoMerge=A.xml\n",
                        "A.xml",
                        {"ini-key-inside-line@2:5"},
                        "\"AutoMerge=\""},
        IniFindingsCase{"empty value",
                        "[filter]\nMerge=\n",
                        "",
                        {"ini-empty-value@2:7"},
                        "Filter folder itself"},
        IniFindingsCase{"keys that begin with Merge",
                        "[filter]\nMergeLevel=2\nMergeMode=fast\nMerge=R.xml\n",
                        "R.xml",
                        {},
                        nullptr},
        IniFindingsCase{"inline comment",
                        "[filter]\nMerge=rules.xml ; old\n",
                        "rules.xml ; old",
                        {"ini-inline-comment@2:17"},
                        "\"; old\" is part of the rules file's name"},
        IniFindingsCase{
            "semicolon inside a name", "[filter]\nMerge=rules;2.xml\n", "rules;2.xml", {}, nullptr},
        IniFindingsCase{"control character",
                        "[filter]\nMerge=rules\x1B]0;x\x07.xml\n",
                        "rules\x1B]0;x\x07.xml",
                        {"ini-control-character@2:12"},
                        "the control character \"\\x1B\""},
        IniFindingsCase{"long line before the key is read through",
                        "[general]\n" + std::string(5000, 'x') + "\n[filter]\nMerge=R.xml\n",
                        "R.xml",
                        {},
                        nullptr},
        IniFindingsCase{"long value is kept whole",
                        "[filter]\nMerge=" + std::string(70000, 'v') + "\n",
                        std::string(70000, 'v'),
                        {},
                        nullptr},
        IniFindingsCase{"key far behind another key's equals sign",
                        "[filter]\nX=" + std::string(70000, 'x') + " Merge=R.xml\n",
                        std::string(70000, 'x') + " Merge=R.xml",
                        {"ini-value-after-first-equals@2:3"},
                        "first \"=\""},
        IniFindingsCase{"NUL ends the value",
                        std::string("[filter]\nMerge=R.xml\0old.xml\n", 29),
                        "R.xml",
                        {"ini-not-text@2:12"},
                        "ends the text of its line"}),
    kolv_test::CaseNameOfRow());

}  // namespace
