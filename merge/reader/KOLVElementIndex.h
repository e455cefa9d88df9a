// Every element the parser made in one rules file, in the document's order: where its start
// tag begins, where it lies among the MergeSets, and whether a look-up of the grammar took it.
// Start tags are found in the file's lines a batch of elements at a time, while their nodes are
// still in the cache; each settled batch is handed back to the caller, which checks it, so the
// index calls no one. One object per load, on the loading thread; it borrows the lines, the
// names and the document's elements, which must outlive it.
#ifndef KOLV_ELEMENT_INDEX_H
#define KOLV_ELEMENT_INDEX_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <xercesc/dom/DOMElement.hpp>

#include "KOLVElementNames.h"
#include "KOLVPointerTable.h"
#include "KOLVSourceLines.h"

class KOLVElementIndex {
 public:
  struct Position {
    unsigned long line = 0;
    unsigned long column = 0;
  };
  // An element whose start tag has been found: its place, the place of the outermost MergeSet
  // it is or lies in (kNone: none) and the place of its name.
  struct Settled {
    std::uint32_t place;
    std::uint32_t set;
    std::uint32_t name;
  };
  using Batch = std::vector<Settled>;
  // Each outermost MergeSet (one inside no other): its place, and the Merge elements below it.
  struct OutermostSet {
    std::uint32_t place;
    std::size_t merges;
  };
  static constexpr std::uint32_t kNone = UINT32_MAX;
  // Elements settled at a time: the parser and the checks of a batch each run long enough to
  // keep their code in the cache, while the elements' nodes are still in it.
  static constexpr std::size_t kBatch = 64;

  KOLVElementIndex(const KOLVSourceLines& lines, KOLVElementNames& names);
  KOLVElementIndex(const KOLVElementIndex&) = delete;
  KOLVElementIndex& operator=(const KOLVElementIndex&) = delete;

  // Files `element`, which the parser appended to `parent` and whose start tag ends at `line`
  // and `column` (the parser's position). Returns the batch that it completed, in the
  // document's order, or an empty one; valid until the next call that returns a batch.
  const Batch& Add(const xercesc::DOMElement& element, const xercesc::DOMNode& parent,
                   XMLFileLoc line, XMLFileLoc column);
  // Settles every element still pending: at the end of the parse.
  const Batch& SettleRest();
  // Settles every element still pending, and from then on reads no line: the bytes that follow
  // are no 8-bit text, and each element keeps the parser's position.
  const Batch& StopReadingLines();
  bool ReadsLines() const { return readsLines_; }

  const xercesc::DOMElement& ElementAt(std::uint32_t place) const {
    return *elements_.KeyAt(place);
  }
  Position PositionAt(std::uint32_t place) const;
  // Where the start tag of `element` begins; line 0 for an element the parser did not tell of.
  Position Where(const xercesc::DOMElement& element) const;

  // What the elements made so far tell of the MergeSets: whether there is one, the first
  // element named near "MergeSet", the Merge elements outside every MergeSet, and whether a
  // MergeSet lies inside another (so that a Merge may be read twice).
  bool AnySet() const { return anySet_; }
  const xercesc::DOMElement* NearMiss() const { return nearMiss_; }
  const std::vector<const xercesc::DOMElement*>& OutsideSets() const { return outsideSets_; }
  bool NestedSets() const { return nestedSets_; }
  // The outermost MergeSet `mergeSet`, or null when it lies in another; the look-ups that
  // follow start near it.
  const OutermostSet* Outermost(const xercesc::DOMElement& mergeSet) const;

  // Marks `element` taken by a look-up of the grammar; whether it was taken before.
  bool Take(const xercesc::DOMElement& element);
  bool Taken(const xercesc::DOMElement& element) const;
  // The nearest element named `name` between `element` and `top` (both excluded), or null.
  const xercesc::DOMElement* Between(const xercesc::DOMElement& element,
                                     const xercesc::DOMElement& top, const XMLCh* name) const;
  // The ancestors of every element taken.
  std::unordered_set<const xercesc::DOMNode*> Wrappers() const;
  // The ancestors of every ItemAttribute and GenericAttribute that no look-up took.
  std::unordered_set<const xercesc::DOMNode*> HoldersOfUntakenSelectors() const;

 private:
  // What is known of an element the parser made, in 16 bytes: a file within the size limit
  // has fewer lines, columns and elements than 32 bits count.
  struct Made {
    std::uint32_t line = 0;  // where its start tag begins
    std::uint32_t column = 0;
    // The place of the node it was appended to; kNone when that is no element the parser
    // made (the document, an entity reference) or it was not told.
    std::uint32_t parentPlace = kNone;
    bool taken = false;  // a look-up of the grammar took it
  };
  using Elements = KOLVPointerTable<xercesc::DOMElement, Made>;

  // An element whose start tag the parser is inside of, or after which it made only
  // descendants: the chain from the root to the element made last.
  struct Open {
    const xercesc::DOMElement* element;
    std::uint32_t place;
    std::uint32_t outermostSet;  // the place of the MergeSet around it that is in no other,
                                 // itself included; kNone: none
    bool inSet;                  // it is a MergeSet or lies inside one
  };

  // Where the start tag of the element made last ends (its line, and the byte after its ">"
  // in that line): each start tag begins behind the one before it ends, so the look back for
  // the next one stops there. An element that an entity reference made has no tag of its own
  // in the file, and so costs no more than the text back to the element before it.
  struct TagEnd {
    unsigned long line = 1;
    std::size_t byte = 0;
  };

  // Finds where each pending element starts; the pending ones become the batch settled.
  void Settle();
  // Where the start tag that opens with `opening` and ends at `end` begins.
  Position StartTag(const std::string& opening, Position end);
  // The open element that `parent` is or lies in, left at the top of open_; one with a null
  // element when there is none.
  Open OpenParent(const xercesc::DOMNode& parent);
  // Returns the place of the outermost MergeSet the element is or lies in; kNone: none.
  std::uint32_t Place(const xercesc::DOMElement& element, const KOLVElementNames::Name& name,
                      const Open& parent, std::uint32_t place);
  // The parent of `node`, whose place is `place` (kNone: not known); `place` becomes the
  // parent's, so that a walk up looks up no place but the first.
  const xercesc::DOMNode* Up(const xercesc::DOMNode& node, std::uint32_t& place) const;
  // Adds the ancestors of `element` to `into`, up to the first one that is in it already.
  void AddAncestors(const xercesc::DOMElement& element,
                    std::unordered_set<const xercesc::DOMNode*>& into) const;

  const KOLVSourceLines& lines_;
  KOLVElementNames& names_;
  bool readsLines_ = true;
  Elements elements_;  // every element the parser made, in the document's order
  std::vector<Open> open_;
  // Elements made whose start tags are not found yet (their places hold where the parser was
  // then), and the batch handed back last.
  Batch pending_;
  Batch settled_;
  TagEnd lastEnd_;
  bool anySet_ = false;
  const xercesc::DOMElement* nearMiss_ = nullptr;
  std::vector<const xercesc::DOMElement*> outsideSets_;
  std::unordered_map<const xercesc::DOMElement*, OutermostSet> outermostSets_;
  bool nestedSets_ = false;
  // The places of the ItemAttribute and GenericAttribute elements, in the document's order.
  std::vector<std::uint32_t> selectors_;
};

#endif
