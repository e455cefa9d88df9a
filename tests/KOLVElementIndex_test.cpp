// The index of the elements the parser makes: each full batch handed back as it completes and
// the rest when asked, every element once and in the document's order, its position the "<"
// of its start tag in characters of its line; the parser's own positions once the lines are no
// longer read; and where each element lies among the MergeSets.
#include "KOLVElementIndex.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "KOLVElementNames.h"
#include "KOLVRulesFileParser.h"
#include "KOLVSourceLines.h"
#include "KOLVXercesInit.h"

namespace {

using Position = KOLVElementIndex::Position;

// Feeds the parser's bytes to the lines and its elements to the index, as the reader's report
// does, and keeps what the index hands back.
class IndexedParse : public KOLVRulesFileParser::ElementSink {
 public:
  // Parses `text`; with `linesRead` false, the index is told first to read no line.
  explicit IndexedParse(const std::string& text, bool linesRead = true) {
    if (!linesRead) {
      Keep(index.StopReadingLines());
    }
    parser.SetElementSink(this);
    parsed = parser.ParseBytes(text.data(), text.size(), "t.xml") ==
             KOLVRulesFileParser::Outcome::kParsed;
    if (parsed) {
      Keep(index.SettleRest());
      for (const xercesc::DOMElement* element : madeElements) {
        taken.push_back(index.Take(*element));
      }
    }
  }

  void Opened(std::uint64_t) override {}
  void BytesRead(const unsigned char* bytes, std::size_t size) override {
    lines.Append(reinterpret_cast<const char*>(bytes), size);
  }
  void ElementMade(const xercesc::DOMElement& element, const xercesc::DOMNode& parent,
                   XMLFileLoc line, XMLFileLoc column) override {
    madeElements.push_back(&element);
    parserPositions.push_back(
        {static_cast<unsigned long>(line), static_cast<unsigned long>(column)});
    Keep(index.Add(element, parent, line, column));
  }

  void Keep(const KOLVElementIndex::Batch& batch) {
    if (batch.empty()) {
      return;
    }
    batches.push_back({batch.size(), madeElements.size()});
    for (const KOLVElementIndex::Settled& settled : batch) {
      settledElements.push_back(&index.ElementAt(settled.place));
      positions.push_back(index.PositionAt(settled.place));
      sets.push_back(settled.set == KOLVElementIndex::kNone ? nullptr
                                                            : &index.ElementAt(settled.set));
    }
  }

  struct Handed {
    std::size_t size;
    std::size_t madeBefore;  // the elements made when it was handed back
  };

  const KOLVXercesInit platform;
  KOLVRulesFileParser parser;  // owns the document, so the elements outlive the parse
  KOLVSourceLines lines;
  KOLVElementNames names;
  KOLVElementIndex index{lines, names};
  bool parsed = false;
  std::vector<const xercesc::DOMElement*> madeElements;
  std::vector<Position> parserPositions;
  std::vector<Handed> batches;
  std::vector<const xercesc::DOMElement*> settledElements;
  std::vector<Position> positions;
  std::vector<const xercesc::DOMElement*> sets;  // the outermost MergeSet of each, or null
  std::vector<bool> taken;                       // Take's answer after the parse
};

// Where each start tag of `text` begins: a "<" before a letter, in characters of its line.
std::vector<Position> StartTags(const std::string& text) {
  std::vector<Position> tags;
  const KOLVSourceLines lines(text);
  for (unsigned long number = 1; number <= lines.Count(); ++number) {
    const std::string_view line = lines.Line(number);
    for (std::size_t at = line.find('<'); at != std::string_view::npos;
         at = line.find('<', at + 1)) {
      if (at + 1 < line.size() && std::isalpha(static_cast<unsigned char>(line[at + 1]))) {
        tags.push_back({number, KOLVSourceLines::Characters(line.substr(0, at)) + 1});
      }
    }
  }
  return tags;
}

// 136 elements: some lines hold several, empty ones of one name stand right behind each other,
// and text of several bytes a character comes before tags.
std::string ManyElements() {
  std::string text = "<MergeSet>\r\n";
  for (int i = 0; i < 37; ++i) {
    text += i % 3 == 0 ? "  <Merge note=\"R\xC3\xB6hre \xE2\x82\xAC\"><a/><a/>\r\n  </Merge>\r\n"
                       : "<Merge><a/><b>\xC3\xA4</b><a/></Merge>";
  }
  return text + "\n</MergeSet>\n";
}

TEST(ElementIndex, HandsBackEachFullBatchAndTheRestAtTheEnd) {
  const std::string text = ManyElements();
  const IndexedParse parse(text);
  ASSERT_TRUE(parse.parsed);
  ASSERT_EQ(parse.madeElements.size(), 136u);
  ASSERT_EQ(parse.batches.size(), 3u);
  EXPECT_EQ(parse.batches[0].size, KOLVElementIndex::kBatch);
  EXPECT_EQ(parse.batches[0].madeBefore, KOLVElementIndex::kBatch);
  EXPECT_EQ(parse.batches[1].size, KOLVElementIndex::kBatch);
  EXPECT_EQ(parse.batches[1].madeBefore, 2 * KOLVElementIndex::kBatch);
  EXPECT_EQ(parse.batches[2].size, 136 - 2 * KOLVElementIndex::kBatch);
  EXPECT_EQ(parse.batches[2].madeBefore, 136u) << "handed back at the end";
  EXPECT_EQ(parse.settledElements, parse.madeElements);
}

TEST(ElementIndex, PlacesEachElementAtTheStartOfItsTag) {
  const std::string text = ManyElements();
  const IndexedParse parse(text);
  ASSERT_TRUE(parse.parsed);
  const std::vector<Position> tags = StartTags(text);
  ASSERT_EQ(parse.positions.size(), tags.size());
  for (std::size_t i = 0; i < tags.size(); ++i) {
    EXPECT_EQ(parse.positions[i].line, tags[i].line) << "element " << i;
    EXPECT_EQ(parse.positions[i].column, tags[i].column) << "element " << i;
    EXPECT_EQ(parse.index.Where(*parse.madeElements[i]).column, tags[i].column) << i;
  }
}

TEST(ElementIndex, KeepsTheParsersPositionsOnceNoLineIsRead) {
  const IndexedParse parse(ManyElements(), false);
  ASSERT_TRUE(parse.parsed);
  ASSERT_EQ(parse.positions.size(), parse.parserPositions.size());
  for (std::size_t i = 0; i < parse.positions.size(); ++i) {
    EXPECT_EQ(parse.positions[i].line, parse.parserPositions[i].line) << "element " << i;
    EXPECT_EQ(parse.positions[i].column, parse.parserPositions[i].column) << "element " << i;
  }
}

// Elements 0: the root; 1: a Merge outside every MergeSet; 2: a MergeSet; 3: a MergeSet inside
// it; 4 and 5: Merges; 6: an element an entity reference made inside the outer MergeSet.
TEST(ElementIndex, PlacesEachElementAmongTheMergeSets) {
  const IndexedParse parse(
      "<!DOCTYPE Rules [<!ENTITY n \"<Note/>\">]>\n"
      "<Rules><Merge/><MergeSet><MergeSet><Merge/></MergeSet><Merge/>&n;</MergeSet></Rules>\n");
  ASSERT_TRUE(parse.parsed);
  ASSERT_EQ(parse.madeElements.size(), 7u);
  const auto& made = parse.madeElements;
  const std::vector<const xercesc::DOMElement*> sets = {nullptr, nullptr, made[2], made[2],
                                                        made[2], made[2], made[2]};
  EXPECT_EQ(parse.sets, sets);
  EXPECT_TRUE(parse.index.AnySet());
  EXPECT_TRUE(parse.index.NestedSets());
  EXPECT_EQ(parse.index.OutsideSets(), (std::vector<const xercesc::DOMElement*>{made[1]}));
  ASSERT_NE(parse.index.Outermost(*made[2]), nullptr);
  EXPECT_EQ(parse.index.Outermost(*made[2])->merges, 2u);
  EXPECT_EQ(parse.index.Outermost(*made[3]), nullptr) << "inside another";
  EXPECT_EQ(parse.index.Between(*made[4], *made[0], made[2]->getTagName()), made[3]);
  EXPECT_EQ(parse.index.Between(*made[6], *made[2], made[2]->getTagName()), nullptr);
  EXPECT_EQ(parse.taken, std::vector<bool>(7, false)) << "nothing was taken before";
  EXPECT_TRUE(parse.index.Taken(*made[6]));
}

}  // namespace
