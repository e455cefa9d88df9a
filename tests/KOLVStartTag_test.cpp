// The start tag as written: where its attributes' names and values lie, and the end tag that
// closes its element past what may look like one (a comment, CDATA, an element of the same
// name inside it).
#include "KOLVStartTag.h"

#include <gtest/gtest.h>

#include <string>

#include "CaseName.h"

namespace {

struct EndTagCase {
  const char* name;
  std::string text;  // the tag asked about starts at byte 0
  std::string end;   // what follows the end tag's name: "" when none is found
};
void PrintTo(const EndTagCase& c, std::ostream* os) {
  *os << c.name;
}

class EndTag : public ::testing::TestWithParam<EndTagCase> {};

TEST_P(EndTag, IsTheOneThatClosesTheElement) {
  const EndTagCase& c = GetParam();
  const KOLVStartTag tag(c.text, 0);
  ASSERT_TRUE(tag.Found());
  const KOLVStartTag::Range end = tag.EndTagName();
  if (c.end.empty()) {
    EXPECT_EQ(end.length, 0u);
    return;
  }
  ASSERT_EQ(end.length, 3u);
  EXPECT_EQ(c.text.substr(end.offset, 3), "Foo");
  EXPECT_EQ(c.text.substr(end.offset + 3), c.end);
}

INSTANTIATE_TEST_SUITE_P(
    Tags, EndTag,
    ::testing::Values(EndTagCase{"Plain", "<Foo a=\"1\"></Foo>#", ">#"},
                      EndTagCase{"Empty", "<Foo a=\"1\"/></Foo>", ""},
                      EndTagCase{"SameNameInside", "<Foo><Foo></Foo><Foo/></Foo >#", " >#"},
                      EndTagCase{"LongerNameInside", "<Foo><FooBar></FooBar></Foo>#", ">#"},
                      EndTagCase{"InComment", "<Foo><!-- </Foo> --></Foo>#", ">#"},
                      EndTagCase{"InCdata", "<Foo><![CDATA[</Foo>]]></Foo>#", ">#"},
                      EndTagCase{"InProcessingInstruction", "<Foo><?pi </Foo> ?></Foo>#", ">#"},
                      EndTagCase{"InAttributeValue", "<Foo><Bar x='</Foo>'/></Foo>#", ">#"},
                      EndTagCase{"GreaterThanInValue", "<Foo x=\"a>b\"></Foo>#", ">#"},
                      EndTagCase{"Unclosed", "<Foo><Foo></Foo>", ""}),
    kolv_test::CaseNameOfRow());

TEST(StartTag, FindsEachAttributeByItsNameAsWritten) {
  const std::string text = "x <Item\r\n  Name = 'A\"B'\tValue=\"\" Valu=\"v\"/>";
  const KOLVStartTag tag(text, 2);
  ASSERT_TRUE(tag.Found());
  EXPECT_EQ(text.substr(tag.Name().offset, tag.Name().length), "Item");
  const KOLVStartTag::Attribute* name = tag.Find("Name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(text.substr(name->name.offset, name->name.length), "Name");
  EXPECT_EQ(text.substr(name->value.offset, name->value.length), "A\"B");
  const KOLVStartTag::Attribute* value = tag.Find("Value");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->value.length, 0u);
  EXPECT_EQ(text.substr(tag.Find("Valu")->value.offset, 1), "v");
  EXPECT_EQ(tag.Find("Val"), nullptr);
  EXPECT_TRUE(tag.Empty());
  EXPECT_FALSE(KOLVStartTag("<Item a='/>'>", 0).Empty());
}

TEST(StartTag, IsNotFoundWhereNoWholeTagBegins) {
  for (const std::string text : {"Item/>", "< Item/>", "<Item a=\"1/>", "<Item a/>", "<Item"}) {
    EXPECT_FALSE(KOLVStartTag(text, 0).Found()) << text;
  }
}

}  // namespace
