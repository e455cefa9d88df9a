// The minimal host and the demo host on Windows, on a home under a folder whose name is not
// ASCII (D:\Jörg\Home): the merge switch returns the rules file's path in the process's code
// page, and each host must make its host string from that code page to load the rules. The
// folder lies on drive D:, which the test run declares a scratch drive by setting
// KOLV_SCRATCH_DRIVE=D:; under Wine its run is given a locale whose ANSI code page (1252)
// spells the name.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "ProgramRun.h"
#include "TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using kolv_test::Quote;

const fs::path kTopFolder = L"D:\\J\u00f6rg";

class HostsOnWindows : public testing::Test {
 protected:
  void SetUp() override {
    if (kolv_test::GetEnv("KOLV_SCRATCH_DRIVE") != "D:") {
      GTEST_SKIP() << "KOLV_SCRATCH_DRIVE=D: is not set: drive D: is not known to be scratch";
    }
    if (GetACP() == CP_UTF8) {
      GTEST_SKIP() << "the ANSI code page is UTF-8 here: the path is UTF-8 either way";
    }
    // A folder of the test's own under D:\Jörg: the tests run at the same time.
    folder_ = kTopFolder / testing::UnitTest::GetInstance()->current_test_info()->name();
    const fs::path home = folder_ / L"Home";
    BOOL lost = FALSE;
    const std::wstring wide = home.wstring();
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr,
                                           0, nullptr, &lost);
    if (length <= 0 || lost) {
      GTEST_SKIP() << "the ANSI code page " << GetACP() << " cannot spell the folder's name";
    }
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, &narrow[0], length, nullptr,
                        nullptr);
    narrow.pop_back();  // the terminator
    ASSERT_NE(narrow.find("J\xF6rg"), std::string::npos) << "code page 1252 or one like it";
    narrowHome_ = narrow;

    fs::remove_all(folder_);
    fs::create_directories(home / L"Filter");
    fs::copy_file(fs::path(KOLV_EXAMPLES_DIR) / "Filter" / "Advanced_Merge.xml",
                  home / L"Filter" / L"Advanced_Merge.xml");
    created_ = true;
    override_.emplace("XMpLantHomeOVERRIDE", narrow);  // the code page's bytes, as a shell sets it
  }

  void TearDown() override {
    override_.reset();
    if (created_) {
      fs::remove_all(folder_);
      std::error_code inUse;
      fs::remove(kTopFolder, inUse);  // unless another test's folder is still in it
    }
  }

  // The home's path as the switch reports it, in the code page's bytes.
  std::string Home() const { return narrowHome_; }

 private:
  kolv_test::ScopedEnv installPath_{"QABInstallPath", std::nullopt};
  std::optional<kolv_test::ScopedEnv> override_;
  fs::path folder_;
  std::string narrowHome_;
  bool created_ = false;
};

TEST_F(HostsOnWindows, MinimalHostLoadsTheRules) {
  const kolv_test::ProgramRun run = kolv_test::RunProgram(XMPLANT_MINIMAL_HOST);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("advanced merging is on: rules file " + Home() +
                            "\\\\Filter\\Advanced_Merge.xml\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("rules made 6, filed 3 by S3DType and 3 by ComponentClass\n"),
            std::string::npos)
      << run.output;
}

TEST_F(HostsOnWindows, DemoLoadsTheRules) {
  const kolv_test::ProgramRun run = kolv_test::RunProgram(XMPLANT_DEMO, Quote(KOLV_EXAMPLES_DIR));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Rules in effect (Load returned 6)"), std::string::npos) << run.output;
}

}  // namespace
