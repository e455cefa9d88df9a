// ASCII text as XMLCh, whatever XMLCh is in the Xerces-C++ at hand: each text reads as what
// Xerces' own UTF-8 transcoder makes of the same bytes, ends at its terminator however much
// room it has, is made at compile time, and a byte beyond ASCII is refused.
#include "KOLVXmlChText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>

#include "KOLVXercesInit.h"

namespace {

// The code units of `text`, up to its terminator, as numbers (readable in a failure).
std::u32string Units(const XMLCh* text) {
  std::u32string units;
  for (; *text != 0; ++text) {
    units += static_cast<char32_t>(*text);
  }
  return units;
}

// What Xerces makes of the UTF-8 bytes of `ascii`.
std::u32string Transcoded(const char* ascii) {
  const xercesc::TranscodeFromStr xml(reinterpret_cast<const XMLByte*>(ascii), std::strlen(ascii),
                                      "UTF-8");
  return Units(xml.str());
}

class XmlChTextTest : public testing::Test {
 protected:
  const KOLVXercesInit xerces_;  // for the transcoder the texts are held to
};

TEST_F(XmlChTextTest, EveryAsciiCharacterIsWhatXercesTranscodesItTo) {
  char every[128] = {};
  for (int byte = 1; byte < 128; ++byte) {
    every[byte - 1] = static_cast<char>(byte);
  }
  const KOLVXmlChText<sizeof every> text(every);
  EXPECT_EQ(Units(text), Transcoded(every));
  EXPECT_EQ(xercesc::XMLString::stringLen(text), 127u);
}

TEST_F(XmlChTextTest, ShortTextInAWideRoomEndsAtItsOwnTerminator) {
  const KOLVXmlChText<sizeof "collapse"> word("merge");
  EXPECT_EQ(Units(word), Transcoded("merge"));
  for (std::size_t i = sizeof "merge" - 1; i < sizeof "collapse"; ++i) {
    EXPECT_EQ(word.Get()[i], 0) << "unit " << i;
  }
}

TEST_F(XmlChTextTest, IsMadeAtCompileTime) {
  static constexpr KOLVXmlChText kText("Az~\t");
  static_assert(kText.Get()[0] == 'A' && kText.Get()[2] == '~' && kText.Get()[4] == 0);
  constexpr const XMLCh* text = kText;
  EXPECT_EQ(Units(text), Transcoded("Az~\t"));
}

TEST_F(XmlChTextTest, RefusesBytesBeyondAscii) {
  const struct {
    const char* name;
    const char* bytes;
  } kCases[] = {
      {"UTF-8 character", "caf\xC3\xA9"},
      {"first byte beyond ASCII", "\x80"},
      {"last byte value", "end\xFF"},
  };
  for (const auto& [name, bytes] : kCases) {
    SCOPED_TRACE(name);
    char text[8] = {};
    std::strcpy(text, bytes);
    EXPECT_THROW(KOLVXmlChText<sizeof text>{text}, std::invalid_argument);
  }
}

}  // namespace
