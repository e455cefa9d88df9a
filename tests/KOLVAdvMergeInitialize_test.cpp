// The merge switch as the host sees it, against XMpLant homes built in a temporary directory
// with the two environment variables set per case and restored afterwards: the answer and the
// rules file's path for each home, environment and ini text, the ini read whole or in pieces,
// and every call reading everything anew.
#include "KOLVAdvMergeInitialize.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CaseName.h"
#include "KOLVIniFile.h"
#include "KOLVMergeSwitch.h"
#include "MergeSwitchTest.h"
#include "TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using Reason = KOLVMergeSwitch::Reason;
using kolv_test::MergeSwitchTest;

// Each LF gets a CR in front without a look at the character before it, so the input must use
// plain LF ends; "a\r\n" would become "a\r\r\n". A lone CR inside a line is copied as it is, which
// the lone-CR scan cases rely on.
std::string WithCrLf(const std::string& text) {
  std::string converted;
  for (const char c : text) {
    converted += c == '\n' ? "\r\n" : std::string(1, c);
  }
  return converted;
}

enum class Ini { kNone, kText, kDirectory };

// iniText counts only when ini is kText; the rows with kNone or kDirectory leave it empty. The
// pair of expectedFile and reason must agree: a file name goes with kOn, nullptr with one of the
// reasons for off.
struct HomeFilesCase {
  const char* name;
  Ini ini;
  const char* iniText;
  bool defaultRulesFile;
  const char* expectedFile;  // in the home's Filter folder; nullptr: off
  Reason reason;
};
// GoogleTest finds this overload through the type's namespace and uses it in failure messages.
// Without it the row would be printed as raw bytes. The same holds for the other PrintTo functions
// below.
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
    // A directory takes the place of the ini file. The path then exists, so this is not the case
    // of a missing ini, and the default rules file must not be used instead.
    fs::create_directories(home + "Ini/XmPlant.ini");
  }
  if (c.defaultRulesFile) {
    WriteDefaultRules(home);
  }
  ExpectOutcome(c.expectedFile ? std::optional<std::string>(Reported(home, c.expectedFile))
                               : std::nullopt);
  // The host's 0 looks the same for a missing key, an unreadable ini and a missing rules file, so
  // a second decision is made to check the reason. Comparing names and not enumerators makes a
  // failure readable, and the std::string on one side makes it a comparison of text.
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

// The expected path is spelled out here and not built with Reported, so the doubled separator is
// pinned independently of the helper that the other cases share.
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
  // This is the home as the switch composes it, including its last separator; Reported then adds
  // "/Filter/". An override "{O}" is expected as "{O}/" and gives
  // "{O}//Filter/Advanced_Merge.xml", while "{O}/" is expected as "{O}//" and gives three
  // separators in a row.
  const char* expectedHome;  // nullptr: no usable home, off
  // An empty entry leads to resources/XMpLant directly under the root, so the result of such a row
  // depends on the machine. The flag is false for "{A};", because {A} is found before the empty
  // entry behind it is reached, but true for "{M};", where the search goes on.
  bool triesRootEntry;       // the empty entry is tried before the result is known
};
void PrintTo(const DiscoveryCase& c, std::ostream* os) {
  *os << c.name;
}

class HomeDiscovery : public MergeSwitchTest, public ::testing::WithParamInterface<DiscoveryCase> {
 protected:
  // {A} and {B} are installations, with the home further down, whereas {O} is itself a home, so
  // only {O} gets its separator added here. For {M} the parent is created but "absent" is not,
  // which makes sure that the path is missing.
  void SetUp() override {
    a_ = NewInstall();
    b_ = NewInstall();
    o_ = NewDirectory("override");
    m_ = NewDirectory("missing") + "/absent";
    WriteDefaultRules(HomeOf(a_));
    WriteDefaultRules(HomeOf(b_));
    WriteDefaultRules(o_ + Native("/"));
  }

  // Each placeholder is three characters long, the length given to replace. The search starts from
  // the beginning after each replacement, so the loop ends only if no directory's path contains a
  // placeholder itself. Native comes last and thus also converts the "/" written in the rows and
  // in m_.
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
  // An unset variable stays nullopt, while an empty text stays an empty text. The two must not be
  // merged: an empty override blocks the installation list, an unset one lets it be used.
  std::optional<std::string> Expand(const std::optional<std::string>& text) const {
    return text ? std::optional<std::string>(Expand(*text)) : std::nullopt;
  }

 private:
  std::string a_, b_, o_, m_;
};

TEST_P(HomeDiscovery, FindsTheHome) {
  const DiscoveryCase& c = GetParam();
  // On a machine that has this directory an empty entry would find a home, and the expectation of
  // the row would not hold.
  if (c.triesRootEntry && kolv_test::RootHomeExists()) {
    GTEST_SKIP() << "the root's resources/XMpLant exists";
  }
  // A nullopt does not compare equal to "", so rows that leave a variable unset still run. Only
  // the rows that need a variable which is set but empty are skipped.
  if (!kolv_test::kEnvKeepsEmptyValues && (c.overrideValue == "" || c.installPath == "")) {
    GTEST_SKIP() << "the runtime cannot hold an empty variable";
  }
  kolv_test::SetEnv(kOverrideVariable, Expand(c.overrideValue));
  kolv_test::SetEnv(kInstallPathVariable, Expand(c.installPath));
  // The explicit std::string picks the overload that returns a plain string. A const char*
  // converts equally well to std::string and to the optional, so the call would be ambiguous
  // without it.
  ExpectOutcome(c.expectedHome ? std::optional<std::string>(Reported(
                                     Expand(std::string(c.expectedHome)), "Advanced_Merge.xml"))
                               : std::nullopt);
}

// Most rows put a valid installation next to the part under test, so that a wrong fallback would
// show as on. In " {A};{A} " the first entry keeps its leading blank and the second its trailing
// one, and both then name directories that do not exist; the quotes in the last row have the same
// effect. The override rows show that a set override decides alone, whether it is missing or
// empty.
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

// The installed home has an ini that would switch merging on with Valid.xml. An off can therefore
// only mean that the missing override was taken as the final word.
TEST_F(MergeSwitchTest, OverrideWinsEvenWhenItDoesNotExist) {
  const std::string home = NewInstalledHome();
  WriteIni(home, "[filter]\nMerge=Valid.xml\n");
  kolv_test::SetEnv(kOverrideVariable, NewDirectory("gone") + Native("/absent"));
  ExpectOutcome(std::nullopt);
}

// The override directory is the home itself, without resources/XMpLant below it. The switch adds a
// separator to the name, hence the two before "Filter". Mine.xml is not created, so the path can
// only come from the ini.
TEST_F(MergeSwitchTest, OverrideHomeLocatesTheIni) {
  const std::string dir = NewDirectory("override");
  WriteIni(dir + Native("/"), "[filter]\nMerge=Mine.xml\n");
  kolv_test::SetEnv(kOverrideVariable, dir);
  ExpectOutcome(dir + Native("//Filter/Mine.xml"));
}

// The texts are owned strings, since several are assembled at run time and the name gets a suffix
// later. An empty value differs from nullopt: "Merge=" with nothing behind it switches merging on
// and the path ends in "/Filter/".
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
    // The case is a copy because its name and text are changed. The suffix keeps the names of the
    // two runs apart, as GoogleTest needs distinct names within a suite. Rows without a line end,
    // such as the empty file, have the same text in both runs.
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

// Two tests share these rows, so each text is checked four times: with both kinds of line end, and
// both through a file and in memory.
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
  // The optionals are compared whole, so a missing key and an empty value remain different
  // results. Neither a variable nor a file is involved, so if only the other test fails, the cause
  // lies in finding or reading the ini and not in the scan.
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
    // The length is spread over three levels, since common file systems limit a single name to 255
    // bytes. Three names of 100 characters and their separators already pass 300, which the
    // assertion below confirms before the switch is asked.
    install /= std::string(100, static_cast<char>('a' + level));
  }
  const std::string home = HomeOf(install.string());
  fs::create_directories(home);
  ASSERT_GT(home.size(), 300u);
  kolv_test::SetEnv(kInstallPathVariable, install.string());

  WriteDefaultRules(home);
  ExpectOutcome(Reported(home, "Advanced_Merge.xml"));
  // Adding the ini to the same home moves the answer from the default file to the key's value, so
  // both ways of composing the path are tried at this length.
  WriteIni(home, "[filter]\nMerge=Deep.xml\n");
  ExpectOutcome(Reported(home, "Deep.xml"));
}

// Windows text mode ends a file at its first Ctrl-Z, and the switch reads the ini as that mode
// does there; elsewhere a Ctrl-Z is an ordinary byte.
struct CtrlZCase {
  const char* name;
  std::string ini;
  // The values differ because the byte either ends the text or belongs to it. For
  // "Merge=R\x1A.xml" Windows gives "R" and other platforms the whole "R\x1A.xml". In the third
  // row the key line lies behind the byte, so on Windows there is no key at all.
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

// Four states follow one another in one process, and each call must see the current one: an empty
// home, then a default rules file, then an ini that takes precedence over it, then no variable. A
// result remembered from an earlier call would fail at the next step.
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

}  // namespace
