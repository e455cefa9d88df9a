// The merge switch against XMpLant homes built in a temporary directory, with the two
// environment variables set per case and restored afterwards.
#include "KOLVAdvMergeInitialize.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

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

  // The empty entry of the installation list names a home relative to the root of the file
  // system, which a test cannot create safely; cases that try it assume it is absent.
  static bool RootHomeExists() { return fs::exists(Native("/resources/XMpLant/")); }

 private:
  // Both variables start unset and get their old values back after the test.
  kolv_test::ScopedEnv override_{kOverrideVariable, std::nullopt};
  kolv_test::ScopedEnv installPath_{kInstallPathVariable, std::nullopt};
  kolv_test::TemporaryDirectory directory_{"merge-switch"};
  const fs::path& root_ = directory_.path();
  int directories_ = 0;
};

TEST_F(MergeSwitchTest, OutcomesOnceAHomeIsFound) {
  enum class Ini { kNone, kText, kDirectory };
  struct Case {
    const char* name;
    Ini ini;
    const char* iniText;
    bool defaultRulesFile;
    const char* expectedFile;  // in the home's Filter folder; nullptr: off
  };
  const Case cases[] = {
      {"no ini, default rules file", Ini::kNone, "", true, "Advanced_Merge.xml"},
      {"no ini, no default rules file", Ini::kNone, "", false, nullptr},
      {"ini key decides, named file need not exist", Ini::kText, "[filter]\nMerge=MyRules.xml\n",
       true, "MyRules.xml"},
      {"ini without key, no fallback to default", Ini::kText, "[filter]\nOther=1\n", true, nullptr},
      {"empty ini, no fallback to default", Ini::kText, "", true, nullptr},
      // Linux opens a directory for reading, but reading it fails (EISDIR); Windows refuses
      // to open it. Either way the file cannot be read, with no fallback to the default.
      {"ini is a directory that cannot be read", Ini::kDirectory, "", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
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
  }
}

TEST_F(MergeSwitchTest, DefaultRulesPathDoublesTheSeparatorBeforeFilter) {
  const std::string install = NewInstall();
  WriteDefaultRules(HomeOf(install));
  kolv_test::SetEnv(kInstallPathVariable, install);
  ExpectOutcome(install + Native("/resources/XMpLant//Filter/Advanced_Merge.xml"));
}

// Each case names its directories with {A} and {B} (installations whose homes hold the
// default rules file), {O} (an override directory holding it) and {M} (a path that does
// not exist), and writes "/" for the platform's separator.
TEST_F(MergeSwitchTest, HomeDiscovery) {
  struct Case {
    const char* name;
    std::optional<std::string> overrideValue;
    std::optional<std::string> installPath;
    const char* expectedHome;  // nullptr: no usable home, off
    bool triesRootEntry;       // the empty entry is tried before the result is known
  };
  const Case cases[] = {
      {"neither variable set", std::nullopt, std::nullopt, nullptr, false},
      {"override names an existing directory", "{O}", std::nullopt, "{O}/", false},
      {"override ending with a separator gets another", "{O}/", std::nullopt, "{O}//", false},
      {"override wins over a valid install list", "{O}", "{A}", "{O}/", false},
      {"missing override does not fall back", "{M}", "{A}", nullptr, false},
      {"empty override does not fall back", "", "{A}", nullptr, false},
      {"first existing entry wins", std::nullopt, "{A};{B}", "{A}/resources/XMpLant/", false},
      {"missing entry is skipped", std::nullopt, "{M};{B}", "{B}/resources/XMpLant/", false},
      {"leading empty entry", std::nullopt, ";{B}", "{B}/resources/XMpLant/", true},
      {"doubled separator", std::nullopt, "{M};;{B}", "{B}/resources/XMpLant/", true},
      {"trailing separator", std::nullopt, "{A};", "{A}/resources/XMpLant/", false},
      {"trailing separator after a missing entry", std::nullopt, "{M};", nullptr, true},
      {"empty list", std::nullopt, "", nullptr, true},
      {"list of empty entries", std::nullopt, ";;", nullptr, true},
      {"entries are not trimmed", std::nullopt, " {A};{A} ", nullptr, false},
      {"entries are not unquoted", std::nullopt, "\"{A}\"", nullptr, false},
  };
  const std::string a = NewInstall();
  const std::string b = NewInstall();
  const std::string o = NewDirectory("override");
  const std::string m = NewDirectory("missing") + "/absent";
  WriteDefaultRules(HomeOf(a));
  WriteDefaultRules(HomeOf(b));
  WriteDefaultRules(o + Native("/"));
  const auto expand = [&](std::string text) {
    const std::pair<const char*, const std::string*> names[] = {
        {"{A}", &a}, {"{B}", &b}, {"{O}", &o}, {"{M}", &m}};
    for (const auto& [name, dir] : names) {
      for (std::size_t at; (at = text.find(name)) != std::string::npos;) {
        text.replace(at, 3, *dir);
      }
    }
    return Native(text);
  };
  const auto expandOptional = [&](const std::optional<std::string>& text) {
    return text ? std::optional<std::string>(expand(*text)) : std::nullopt;
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.triesRootEntry && RootHomeExists()) {
      std::cerr << "not checked (the root's resources/XMpLant exists): " << c.name << "\n";
      continue;
    }
    if (!kolv_test::kEnvKeepsEmptyValues && (c.overrideValue == "" || c.installPath == "")) {
      continue;  // the runtime cannot hold an empty variable
    }
    kolv_test::SetEnv(kOverrideVariable, expandOptional(c.overrideValue));
    kolv_test::SetEnv(kInstallPathVariable, expandOptional(c.installPath));
    ExpectOutcome(c.expectedHome ? std::optional<std::string>(
                                       Reported(expand(c.expectedHome), "Advanced_Merge.xml"))
                                 : std::nullopt);
  }
}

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
  const char* name;
  std::string ini;
  std::optional<std::string> value;  // nullopt: no qualifying key, off
};

std::vector<ScanCase> ScanCases() {
  const std::string longValue(300, 'v');
  const std::string filler(252, 'y');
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
  };
}

TEST_F(MergeSwitchTest, FilterSectionScanWithLfAndCrLfLineEnds) {
  for (const bool crLf : {false, true}) {
    for (const ScanCase& c : ScanCases()) {
      SCOPED_TRACE(std::string(c.name) + (crLf ? " (CR LF)" : " (LF)"));
      const std::string home = NewInstalledHome();
      WriteIni(home, crLf ? WithCrLf(c.ini) : c.ini);
      ExpectOutcome(c.value ? std::optional<std::string>(Reported(home, *c.value)) : std::nullopt);
    }
  }
}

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
