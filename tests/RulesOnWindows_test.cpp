// The merge switch and the reader together on Windows, as the host calls them: the switch
// finds the home and reports the rules-file path in its Windows form, and the reader loads the
// file that path names. Homes and installations lie on drive D:, which the test run declares a
// scratch drive by setting KOLV_SCRATCH_DRIVE=D:; files are written with Windows line ends.
// Then a rules-file path that the ANSI code page cannot spell, which only a wide open reaches,
// and a malformed file with CR LF line ends, whose report must count lines as Windows does.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CaseName.h"
#include "KOLVAdvMerge.h"
#include "KOLVAdvMergeInitialize.h"
#include "KOLVAdvMergeReader.h"
#include "KOLVFilePath.h"
#include "KOLVString.h"
#include "RuleText.h"
#include "TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

constexpr char kOverrideVariable[] = "XMpLantHomeOVERRIDE";
constexpr char kInstallPathVariable[] = "QABInstallPath";
const std::string kReportStart = "Exception message is: \n";

// A rules file of two rules written with CR LF line ends, one attribute per line.
const std::string kCrLfRules =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<MergeSet>\r\n"
    "  <Merge>\r\n"
    "    <Operation Action=\"merge\"/>\r\n"
    "    <Selection S3DType=\"Pipe\"\r\n"
    "               ComponentClass=\"Pipe\"/>\r\n"
    "  </Merge>\r\n"
    "  <Merge>\r\n"
    "    <Operation Action=\"Discard\"/>\r\n"
    "    <Selection S3DType=\"Grating\"/>\r\n"
    "  </Merge>\r\n"
    "</MergeSet>\r\n";
const std::map<std::string, std::string> kCrLfRulesFiled = {
    {"Grating", "discard S3DType=Grating"}, {"Pipe", "merge S3DType=Pipe ComponentClass=Pipe"}};

struct File {
  const char* path;
  std::string text;
};

// What Load returned and filed in the S3DType map (the ComponentClass map stays empty here),
// and what it wrote on standard output.
struct Loaded {
  int result = 0;
  std::map<std::string, std::string> s3dType;
  std::string output;
};

// Loads the rules file at the UTF-8 `path` as the host does, and deletes the filed rules.
Loaded LoadRules(const std::string& path) {
  KOLVAdvMergeRuleMap s3dTypeMap, componentClassMap;
  Loaded loaded;
  testing::internal::CaptureStdout();
  loaded.result = KOLVAdvMergeReader(s3dTypeMap, componentClassMap)
                      .Load(KOLVFilePath(KOLVString(path.c_str(), "UTF-8")));
  loaded.output = testing::internal::GetCapturedStdout();
  for (auto& [key, rule] : s3dTypeMap) {
    loaded.s3dType[key.ToUTF8()] = kolv_test::RuleText(*rule);
    delete rule;
  }
  for (auto& entry : componentClassMap) {
    delete entry.second;
  }
  return loaded;
}

// A home reached through the environment, and the path the switch must report for it.
struct SwitchCase {
  const char* name;
  std::optional<std::string> overrideValue;
  std::optional<std::string> installPath;
  std::vector<File> files;
  const char* reported;
};

const SwitchCase kSwitchCases[] = {
    {"override home, ini and rules file with CR LF",
     R"(D:\Rules)",
     std::nullopt,
     {{R"(D:\Rules\Ini\XmPlant.ini)", "[general]\r\nX=1\r\n[filter]\r\nMerge=Crlf.xml\r\n"},
      {R"(D:\Rules\Filter\Crlf.xml)", kCrLfRules}},
     R"(D:\Rules\\Filter\Crlf.xml)"},
    {"override with a trailing backslash gives three before Filter",
     R"(D:\Trailing\)",
     std::nullopt,
     {{R"(D:\Trailing\Filter\Advanced_Merge.xml)", kCrLfRules}},
     R"(D:\Trailing\\\Filter\Advanced_Merge.xml)"},
    {"installation list whose second entry holds the home",
     std::nullopt,
     R"(D:\Missing;D:\Apps\Translator)",
     {{R"(D:\Apps\Translator\resources\XMpLant\Filter\Advanced_Merge.xml)", kCrLfRules}},
     R"(D:\Apps\Translator\resources\XMpLant\\Filter\Advanced_Merge.xml)"},
    {"installation list entry with forward slashes",
     std::nullopt,
     "D:/Gone;D:/Slashes/Translator",
     {{R"(D:\Slashes\Translator\resources\XMpLant\Ini\XmPlant.ini)", "[filter]\r\nMerge=R.xml\r\n"},
      {R"(D:\Slashes\Translator\resources\XMpLant\Filter\R.xml)", kCrLfRules}},
     R"(D:/Slashes/Translator\resources\XMpLant\\Filter\R.xml)"},
};

void PrintTo(const SwitchCase& c, std::ostream* os) {
  *os << c.name;
}

// Each case has top-level folders of its own on D:, as the cases run in processes of their own,
// at the same time: it removes them before and after it runs.
class RulesOnDriveD : public testing::TestWithParam<SwitchCase> {
 protected:
  void SetUp() override {
    if (kolv_test::GetEnv("KOLV_SCRATCH_DRIVE") != "D:") {
      GTEST_SKIP() << "KOLV_SCRATCH_DRIVE=D: is not set: drive D: is not known to be scratch";
    }
    ClearFolders();
    cleared_ = true;
  }
  void TearDown() override {
    if (cleared_) {
      ClearFolders();
    }
  }

  void ClearFolders() const {
    for (const File& file : GetParam().files) {
      const fs::path path(file.path);
      fs::remove_all(path.root_path() / *path.relative_path().begin());
    }
  }

 private:
  kolv_test::ScopedEnv override_{kOverrideVariable, std::nullopt};
  kolv_test::ScopedEnv installPath_{kInstallPathVariable, std::nullopt};
  bool cleared_ = false;
};

TEST_P(RulesOnDriveD, TheReportedPathLoads) {
  const SwitchCase& c = GetParam();
  for (const File& file : c.files) {
    const fs::path path(file.path);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << file.text;
  }
  kolv_test::SetEnv(kOverrideVariable, c.overrideValue);
  kolv_test::SetEnv(kInstallPathVariable, c.installPath);

  std::string rulesFile;
  ASSERT_EQ(KOLVAdvMergeInitialize(rulesFile), 1);
  EXPECT_EQ(rulesFile, c.reported);
  const Loaded loaded = LoadRules(rulesFile);
  EXPECT_EQ(loaded.result, 2) << loaded.output;
  EXPECT_EQ(loaded.s3dType, kCrLfRulesFiled);
  EXPECT_EQ(loaded.output, "");
}
INSTANTIATE_TEST_SUITE_P(Windows, RulesOnDriveD, testing::ValuesIn(kSwitchCases),
                         kolv_test::CaseNameOfRow());

// A scratch folder for the cases that need no drive of their own.
class RulesFileOnWindows : public testing::Test {
 protected:
  kolv_test::TemporaryDirectory dir_;
};

// A file held open by another handle for writing, sharing read and write access, as an editor
// or a deployment tool holds it; closed with the holder.
class HeldForWriting {
 public:
  explicit HeldForWriting(const fs::path& path)
      : handle_(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  HeldForWriting(const HeldForWriting&) = delete;
  HeldForWriting& operator=(const HeldForWriting&) = delete;
  ~HeldForWriting() {
    if (held()) {
      CloseHandle(handle_);
    }
  }
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// The ini and the rules file each held open for writing while the host asks for the rules: the
// switch reads the ini and the reader the rules file, as the runtime's fopen would.
TEST_F(RulesFileOnWindows, FilesHeldOpenForWritingAreRead) {
  const fs::path home = dir_.path() / "Home";
  fs::create_directories(home / "Ini");
  fs::create_directories(home / "Filter");
  std::ofstream(home / "Ini" / "XmPlant.ini", std::ios::binary) << "[filter]\r\nMerge=Crlf.xml\r\n";
  std::ofstream(home / "Filter" / "Crlf.xml", std::ios::binary) << kCrLfRules;
  const HeldForWriting ini(home / "Ini" / "XmPlant.ini");
  const HeldForWriting rules(home / "Filter" / "Crlf.xml");
  ASSERT_TRUE(ini.held() && rules.held());
  const kolv_test::ScopedEnv override(kOverrideVariable, home.string());
  const kolv_test::ScopedEnv installPath(kInstallPathVariable, std::nullopt);

  std::string rulesFile;
  ASSERT_EQ(KOLVAdvMergeInitialize(rulesFile), 1);
  EXPECT_EQ(rulesFile, home.string() + "\\\\Filter\\Crlf.xml");
  const Loaded loaded = LoadRules(rulesFile);
  EXPECT_EQ(loaded.result, 2) << loaded.output;
  EXPECT_EQ(loaded.s3dType, kCrLfRulesFiled);
}

// Greek, Cyrillic, Hebrew and CJK letters: no ANSI code page holds them all, so only the
// UTF-8 path converted to UTF-16 and opened wide reaches the file.
TEST_F(RulesFileOnWindows, PathOutsideTheAnsiCodePageOpens) {
  if (GetACP() == CP_UTF8) {
    GTEST_SKIP() << "the ANSI code page is UTF-8 here, which spells every path";
  }
  const std::wstring name = L"R\u00e8gles \u03a9 \u0416 \u05d0 \u8a2d\u5b9a";
  BOOL lost = FALSE;
  ASSERT_GT(WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, nullptr, 0, nullptr,
                                &lost),
            0);
  ASSERT_TRUE(lost) << "the name must hold characters that the code page cannot spell";

  const fs::path folder = dir_.path() / name;
  fs::create_directories(folder);
  std::ofstream(folder / L"Advanced_Merge.xml", std::ios::binary) << kCrLfRules;
  const Loaded loaded = LoadRules((folder / L"Advanced_Merge.xml").u8string());
  EXPECT_EQ(loaded.result, 2) << loaded.output;
  EXPECT_EQ(loaded.s3dType, kCrLfRulesFiled);
}

// The parser's report counts a CR LF pair as one line end: the undeclared entity on the fifth
// line is reported there, at its own column.
TEST_F(RulesFileOnWindows, MalformedCrLfFileIsReportedAtItsLineAndColumn) {
  const fs::path path = dir_.path() / "Advanced_Merge.xml";
  std::ofstream(path, std::ios::binary) << "<MergeSet>\r\n"
                                           "  <Merge>\r\n"
                                           "    <Operation Action=\"merge\"/>\r\n"
                                           "\r\n"
                                           "    <Selection S3DType=\"&pipe;\"/>\r\n"
                                           "  </Merge>\r\n"
                                           "</MergeSet>\r\n";
  const Loaded loaded = LoadRules(path.u8string());
  EXPECT_EQ(loaded.result, -1);
  EXPECT_TRUE(loaded.s3dType.empty());
  EXPECT_EQ(loaded.output, kReportStart + "entity 'pipe' not found at line 5, column 31\n");
}

}  // namespace
