// The merge switch's explanation: the reason behind each answer, the steps and findings that a
// reporter hears for each environment and home, and the answer for what an ini cannot be (a
// file that cannot be read, a sparse file, a home named in Latin-1), each given at once.
#include "KOLVMergeSwitch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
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
#include "KOLVAdvMergeInitialize.h"
#include "MergeSwitchTest.h"
#include "OpenWatch.h"
#include "ReportRecorder.h"
#include "TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using Reason = KOLVMergeSwitch::Reason;
using kolv_test::MergeSwitchTest;
using Recorder = kolv_test::ReportRecorder;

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
    const bool stayedSmall = PeakKilobytes() - before < 100 * 1024;
    const std::string last = recorder.findings.empty() ? "" : recorder.findings.back().code;
    return std::to_string(result) +
           (path == kCallerText                            ? " kept "
            : path == Reported(home, "Advanced_Merge.xml") ? " named "
                                                           : " changed ") +
           KOLVMergeSwitch::ReasonName(reason) + " " + (last.empty() ? "note" : last) +
           (opensTheIniOnce ? " one-open" : " other-opens") + (stayedSmall ? " small" : " large");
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

}  // namespace
