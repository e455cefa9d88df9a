// The models a plant is given as: folders expanded to their .xml files in path order, list
// files read a path a line, and what cannot be listed refused with its reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ModelPaths.h"
#include "TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

class ModelPathsTest : public ::testing::Test {
 protected:
  // Creates `name` (with its folders) below the scratch folder; returns its generic path.
  std::string Touch(const std::string& name, const std::string& text = "<PlantModel/>") {
    const fs::path path = scratch_.path() / fs::u8path(name);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path.generic_u8string();
  }
  std::string Folder() const { return scratch_.path().generic_u8string(); }

  kolv_test::TemporaryDirectory scratch_{"model-paths"};
};

TEST_F(ModelPathsTest, FolderGivesEveryXmlFileBelowItInPathOrder) {
  const std::string b = Touch("b.xml");
  const std::string deep = Touch("a/deeper/c.XML");
  const std::string a = Touch("a/z.xml");
  Touch("a/notes.txt");
  Touch("xml");                                           // no extension at all
  fs::create_directories(scratch_.path() / "empty.xml");  // a folder named like a model
  ModelPaths paths;
  paths.Add(Folder());
  EXPECT_EQ(paths.Paths(), (std::vector<std::string>{deep, a, b}));
}

TEST_F(ModelPathsTest, FilesAndMissingPathsAreKeptAsGivenInOrder) {
  const std::string second = Touch("second.xml");
  const std::string first = Touch("first.txt");  // a file is taken whatever its name
  ModelPaths paths;
  paths.Add(second);
  paths.Add(first);
  paths.Add(second);
  paths.Add("no/such/model.xml");  // the reader says what is wrong with it
  EXPECT_EQ(paths.Paths(), (std::vector<std::string>{second, first, second, "no/such/model.xml"}));
}

TEST_F(ModelPathsTest, ListHoldsAPathALineWithItsFoldersExpanded) {
  const std::string one = Touch("models/one.xml");
  const std::string two = Touch("models/two.xml");
  const std::string alone = Touch("alone.xml");
  std::istringstream lines(alone + "\r\n\n" + Folder() + "/models\n\r\n" + alone);
  ModelPaths paths;
  paths.AddLines(lines, "the list");
  EXPECT_EQ(paths.Paths(), (std::vector<std::string>{alone, one, two, alone}));
}

TEST_F(ModelPathsTest, ListFileIsReadLikeLines) {
  const std::string model = Touch("m.xml");
  const std::string list = Touch("list.txt", model + "\n");
  ModelPaths paths;
  paths.AddListed(list);
  EXPECT_EQ(paths.Paths(), std::vector<std::string>{model});
}

TEST_F(ModelPathsTest, WhatCannotBeListedIsRefusedWithItsReason) {
  Touch("only/notes.txt");
  const struct {
    const char* name;
    void (*add)(ModelPaths&, const std::string&);
    std::string path;
    const char* reason;
  } cases[] = {
      {"folder without models", [](ModelPaths& p, const std::string& s) { p.Add(s); },
       Folder() + "/only", "holds no .xml file"},
      {"missing list", [](ModelPaths& p, const std::string& s) { p.AddListed(s); },
       Folder() + "/no-list.txt", "cannot read the list of models"},
      {"folder as list", [](ModelPaths& p, const std::string& s) { p.AddListed(s); }, Folder(),
       "cannot read the list of models"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ModelPaths paths;
    try {
      c.add(paths, c.path);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.path), std::string::npos) << error.what();
    }
    EXPECT_TRUE(paths.Empty());
  }
}

}  // namespace
