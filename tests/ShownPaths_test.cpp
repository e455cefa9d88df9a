// The merge switch's paths as the checker shows them: a finding about one of them names it with
// single separators, a message that quotes one quotes it so, and nothing else is touched.
#include "ShownPaths.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KOLVAdvMergeFinding.h"
#include "KOLVVisibleText.h"

namespace {

const std::string kRules = "/opt/XMpLant//Filter/Advanced_Merge.xml";
const std::string kShownRules = "/opt/XMpLant/Filter/Advanced_Merge.xml";

KOLVAdvMergeFinding About(const std::string& file, const std::string& message) {
  KOLVAdvMergeFinding finding;
  finding.file = file;
  finding.message = message;
  return finding;
}

TEST(ShownPaths, FindingAboutThePathNamesItWithSingleSeparators) {
  std::vector<KOLVAdvMergeFinding> findings{About(kRules, "the rules file is read")};
  ShowPathsClean(findings, {kRules});
  EXPECT_EQ(findings[0].file, kShownRules);
  EXPECT_EQ(findings[0].message, "the rules file is read");
}

TEST(ShownPaths, EveryQuoteOfThePathInAMessageIsShownSo) {
  std::vector<KOLVAdvMergeFinding> findings{
      About("/opt/XMpLant/Ini/XmPlant.ini",
            "on with " + KOLVShown(kRules) + ", not " + KOLVShown(kRules) + " alone")};
  ShowPathsClean(findings, {kRules});
  EXPECT_EQ(findings[0].file, "/opt/XMpLant/Ini/XmPlant.ini");
  EXPECT_EQ(findings[0].message,
            "on with " + KOLVShown(kShownRules) + ", not " + KOLVShown(kShownRules) + " alone");
}

// The ini's value is what the author wrote: a doubled separator in it is shown as written, and
// so is another file's path that the caller did not name.
TEST(ShownPaths, OtherPathsAndValuesStayAsTheyAre) {
  const std::string value = KOLVShown("sub//Advanced_Merge.xml");
  std::vector<KOLVAdvMergeFinding> findings{
      About("/other//rules.xml", "the rules file is " + value),
      About("", "no home: " + KOLVShown("/opt/XMpLant//"))};
  const std::vector<KOLVAdvMergeFinding> before = findings;
  ShowPathsClean(findings, {kRules, ""});
  ASSERT_EQ(findings.size(), before.size());
  for (std::size_t i = 0; i < findings.size(); ++i) {
    EXPECT_EQ(findings[i].file, before[i].file);
    EXPECT_EQ(findings[i].message, before[i].message);
  }
}

}  // namespace
