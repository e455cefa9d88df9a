// The checker's gcc lines (--format=gcc) as vim's quickfix list reads them with its default
// 'errorformat', for every example: each finding with a line is a place in the file it is
// about, at that line, and no text of a finding makes vim take a word of it for a file
// ("NAME" ... line N: is one of vim's forms). Run with vim itself; skipped without it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "TestEnvironment.h"

namespace {

using kolv_test::Quote;
namespace fs = std::filesystem;

const fs::path kExamples = KOLV_EXAMPLES_DIR;

// One run of the checker on examples: its options and the files its findings may be about.
struct ExampleRun {
  std::string options;
  std::vector<std::string> files;
};

std::vector<ExampleRun> ExampleRuns() {
  std::vector<ExampleRun> runs;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kExamples)) {
    const std::string path = entry.path().string();
    if (entry.path().extension() == ".xml") {
      runs.push_back({"-- " + Quote(path), {path}});
    } else if (entry.path().extension() == ".ini") {
      runs.push_back({"--ini " + Quote(path), {path}});
    }
  }
  const std::string trial = (kExamples / "trial").string();
  for (const auto& [rules, model] :
       {std::pair<std::string, std::string>{"Advanced_Merge.xml", "PlantModel.xml"},
        {"Plant_Merge.xml", "plant"},
        {"Plant_Merge.xml", "Plant_Merge.xml"}}) {
    const std::string rulesPath = trial + "/" + rules, modelPath = trial + "/" + model;
    runs.push_back(
        {"--model " + Quote(modelPath) + " -- " + Quote(rulesPath), {rulesPath, modelPath}});
  }
  return runs;
}

// What vim's quickfix list makes of the lines of `listing`: per line, "FILE:LINE" for a place
// (the file as a full path), "" for a line that is not one.
std::vector<std::string> Quickfix(const fs::path& directory, const std::string& listing) {
  const fs::path errors = directory / "errors.txt", places = directory / "places.txt",
                 script = directory / "places.vim";
  std::ofstream(errors, std::ios::binary) << listing;
  std::ofstream(script, std::ios::binary)
      << "cgetfile " << errors.string() << "\n"
      << "call writefile(map(getqflist(), {_, e -> e.valid ? "
         "fnamemodify(bufname(e.bufnr), ':p') . ':' . e.lnum : ''}), '"
      << places.string() << "')\nqall!\n";
  fs::remove(places);
  kolv_test::RunProgram("vim", "-es -N -u NONE -i NONE -S " + Quote(script.string()));
  std::ifstream in(places);
  std::vector<std::string> entries;
  for (std::string entry; std::getline(in, entry);) {
    entries.push_back(entry);
  }
  return entries;
}

TEST(CheckerQuickfix, VimTakesEveryFindingAsAPlaceInItsFile) {
  if (std::system("vim --version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "vim is not installed";
  }
  kolv_test::TemporaryDirectory directory{"checker-quickfix"};
  const std::regex located("^:([0-9]+):[0-9]+: (warning|error): .*");
  std::size_t places = 0;
  for (const ExampleRun& run : ExampleRuns()) {
    SCOPED_TRACE(run.options);
    const std::string listing =
        kolv_test::RunProgram(XMPLANT_RULES, "--format=gcc " + run.options).output;
    std::vector<std::string> lines;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    const std::vector<std::string> entries = Quickfix(directory.path(), listing);
    ASSERT_EQ(entries.size(), lines.size()) << listing;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string file;
      for (const std::string& candidate : run.files) {
        file = lines[i].rfind(candidate + ":", 0) == 0 ? candidate : file;
      }
      ASSERT_FALSE(file.empty()) << "not a gcc line of the files checked: " << lines[i];
      std::smatch match;
      const std::string rest = lines[i].substr(file.size());
      if (std::regex_match(rest, match, located)) {
        EXPECT_EQ(entries[i], file + ":" + match[1].str()) << lines[i];
        ++places;
      } else {
        // A finding about the whole file has no line, which vim's default forms require.
        EXPECT_EQ(entries[i], "") << lines[i];
      }
    }
  }
  EXPECT_GT(places, 0u);
}

}  // namespace
