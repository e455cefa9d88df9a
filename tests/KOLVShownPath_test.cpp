// A path as the tools show it: each run of separators after the first character made one, a
// run at the start kept (it names a network share or a root of its own), nothing else changed.
#include "KOLVShownPath.h"

#include <string>

#include <gtest/gtest.h>

#include "CaseName.h"

namespace {

struct Row {
  const char* name;
  std::string path;
  std::string shown;
};

class ShownPath : public ::testing::TestWithParam<Row> {};

TEST_P(ShownPath, HasOneSeparatorWhereThePathHadSeveral) {
  EXPECT_EQ(KOLVShownPath(GetParam().path), GetParam().shown) << GetParam().path;
}

// clang-format off
const Row kRows[] = {
    Row{"home and filter folder", "/opt/XMpLant//Filter/Advanced_Merge.xml",
        "/opt/XMpLant/Filter/Advanced_Merge.xml"},
    Row{"home given with its separator", "/opt/XMpLant///Filter/a.xml", "/opt/XMpLant/Filter/a.xml"},
    Row{"relative home", ".//Filter/Advanced_Merge.xml", "./Filter/Advanced_Merge.xml"},
    Row{"several runs", "a//b//c", "a/b/c"},
    Row{"run at the end", "home//", "home/"},
    Row{"run at the start kept", "//host/share//Filter/a.xml", "//host/share/Filter/a.xml"},
    Row{"root alone", "/", "/"},
    Row{"single separators", "/opt/XMpLant/Filter/a.xml", "/opt/XMpLant/Filter/a.xml"},
    Row{"no separator", "Advanced_Merge.xml", "Advanced_Merge.xml"},
#ifdef _WIN32
    Row{"drive and filter folder", "C:\\XMpLant\\\\Filter\\a.xml", "C:\\XMpLant\\Filter\\a.xml"},
    Row{"mixed separators keep the first", "C:/XMpLant/\\Filter\\a.xml", "C:/XMpLant/Filter\\a.xml"},
    Row{"network share kept", "\\\\server\\share\\\\Filter\\a.xml",
        "\\\\server\\share\\Filter\\a.xml"},
#else
    Row{"backslash is no separator", "home\\\\Filter", "home\\\\Filter"},
#endif
    Row{"empty", "", ""}};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, ShownPath, ::testing::ValuesIn(kRows), kolv_test::CaseNameOfRow());

}  // namespace
