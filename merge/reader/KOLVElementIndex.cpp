#include "KOLVElementIndex.h"

#include <string_view>
#include <utility>

#include <xercesc/util/XMLString.hpp>

using xercesc::DOMElement;
using xercesc::DOMNode;

namespace {

// Where the last `opening` ("<" and a name) starts at or before byte `end` of `text`, or npos:
// what text.rfind(opening, end) answers, comparing only where a "<" is.
std::size_t LastOpening(std::string_view text, std::string_view opening, std::size_t end) {
  for (std::size_t at = text.rfind('<', end); at != std::string_view::npos;
       at = at > 0 ? text.rfind('<', at - 1) : std::string_view::npos) {
    if (text.compare(at, opening.size(), opening) == 0) {
      return at;
    }
  }
  return std::string_view::npos;
}

}  // namespace

KOLVElementIndex::KOLVElementIndex(const KOLVSourceLines& lines, KOLVElementNames& names)
    : lines_(lines), names_(names) {
  pending_.reserve(kBatch);
  settled_.reserve(kBatch);
}

// Each element is placed among the MergeSets as the parser makes it; where it starts is found
// a batch of elements later.
const KOLVElementIndex::Batch& KOLVElementIndex::Add(const DOMElement& element,
                                                     const DOMNode& parent, XMLFileLoc line,
                                                     XMLFileLoc column) {
  settled_.clear();
  const std::uint32_t name = names_.PlaceOf(element.getTagName());
  const Open above = OpenParent(parent);
  const std::uint32_t place =
      elements_.Add(&element, {static_cast<std::uint32_t>(line), static_cast<std::uint32_t>(column),
                               above.element == &parent ? above.place : kNone, false});
  pending_.push_back({place, Place(element, names_.At(name), above, place), name});
  if (pending_.size() == kBatch) {
    Settle();
  }
  return settled_;
}

const KOLVElementIndex::Batch& KOLVElementIndex::SettleRest() {
  settled_.clear();
  Settle();
  return settled_;
}

const KOLVElementIndex::Batch& KOLVElementIndex::StopReadingLines() {
  SettleRest();
  readsLines_ = false;
  return settled_;
}

void KOLVElementIndex::Settle() {
  for (const Settled& pending : pending_) {
    Made& made = elements_.At(pending.place);
    const Position start = StartTag(names_.At(pending.name).opening, {made.line, made.column});
    made.line = static_cast<std::uint32_t>(start.line);
    made.column = static_cast<std::uint32_t>(start.column);
  }
  settled_.swap(pending_);
  pending_.clear();
}

// The parser tells where a start tag ends (the column after its ">"); a report points at its
// "<", found by looking back from before there for the element's name: the column itself may
// hold the "<" of the next element, of the same name, right behind an empty one. The look
// back goes no further than the end of the tag before (see lastEnd_).
KOLVElementIndex::Position KOLVElementIndex::StartTag(const std::string& opening, Position end) {
  const TagEnd floor = lastEnd_;
  const unsigned long lines = readsLines_ ? lines_.Count() : 0;
  for (unsigned long l = end.line; l >= floor.line && l >= 1 && l <= lines; --l) {
    const std::string_view text = lines_.Line(l);
    const std::size_t stop = l == end.line ? lines_.ByteOf(l, end.column) : text.size();
    if (l == end.line) {
      lastEnd_ = {l, stop};
    }
    const std::size_t from = l == floor.line ? floor.byte : 0;
    const std::size_t at = l != end.line ? LastOpening(text, opening, stop)
                           : stop > 0    ? LastOpening(text, opening, stop - 1)
                                         : std::string_view::npos;
    if (at != std::string_view::npos && at >= from) {
      return {l, lines_.ColumnOf(l, at)};
    }
  }
  return end;
}

// The elements are made in the document's order, so the open ones above the parent are the
// ones the parser has left. An element made inside an entity reference lies in the element
// around that reference.
KOLVElementIndex::Open KOLVElementIndex::OpenParent(const DOMNode& parent) {
  const DOMNode* around = &parent;
  while (around != nullptr && around->getNodeType() != DOMNode::ELEMENT_NODE) {
    around = around->getParentNode();  // an entity reference, or the document
  }
  while (!open_.empty() && open_.back().element != around) {
    open_.pop_back();
  }
  return open_.empty() ? Open{nullptr, kNone, kNone, false} : open_.back();
}

std::uint32_t KOLVElementIndex::Place(const DOMElement& element, const KOLVElementNames::Name& name,
                                      const Open& parent, std::uint32_t place) {
  const bool setAbove = parent.inSet;
  const std::uint32_t set = setAbove ? parent.outermostSet : name.mergeSet ? place : kNone;
  open_.push_back({&element, place, set, set != kNone});
  anySet_ = anySet_ || name.mergeSet;
  nestedSets_ = nestedSets_ || (name.mergeSet && setAbove);
  if (name.mergeSet && !setAbove) {
    outermostSets_.emplace(&element, OutermostSet{place, 0});
  } else if (setAbove && name.merge) {
    // What is below a MergeSet lies in the outermost one around it.
    ++outermostSets_[elements_.KeyAt(set)].merges;
  }
  if (nearMiss_ == nullptr && name.nearMergeSet) {
    nearMiss_ = &element;
  }
  if (!setAbove && name.merge) {
    outsideSets_.push_back(&element);
  }
  if (name.selector) {
    selectors_.push_back(place);
  }
  return set;
}

KOLVElementIndex::Position KOLVElementIndex::PositionAt(std::uint32_t place) const {
  const Made& made = elements_.At(place);
  return {made.line, made.column};
}

KOLVElementIndex::Position KOLVElementIndex::Where(const DOMElement& element) const {
  const std::uint32_t place = elements_.Find(&element);
  return place != kNone ? PositionAt(place) : Position{};
}

const KOLVElementIndex::OutermostSet* KOLVElementIndex::Outermost(
    const DOMElement& mergeSet) const {
  const auto outermost = outermostSets_.find(&mergeSet);
  if (outermost == outermostSets_.end()) {
    return nullptr;
  }
  elements_.LookNear(outermost->second.place);  // the grammar reads the Merge elements after it
  return &outermost->second;
}

bool KOLVElementIndex::Take(const DOMElement& element) {
  std::uint32_t place = elements_.Find(&element);
  if (place == kNone) {
    place = elements_.Add(&element, Made{});  // not made by the parser: found without a place
  }
  const bool before = elements_.At(place).taken;
  elements_.At(place).taken = true;
  return before;
}

bool KOLVElementIndex::Taken(const DOMElement& element) const {
  const std::uint32_t place = elements_.Find(&element);
  return place != kNone && elements_.At(place).taken;
}

// The parent's place when the parser made both, else the DOM's parent (which costs a
// dynamic_cast in Xerces): for the root, an element inside an entity reference, and an element
// the parser did not tell of.
const DOMNode* KOLVElementIndex::Up(const DOMNode& node, std::uint32_t& place) const {
  if (place == kNone && node.getNodeType() == DOMNode::ELEMENT_NODE) {
    place = elements_.Find(static_cast<const DOMElement*>(&node));
  }
  place = place != kNone ? elements_.At(place).parentPlace : kNone;
  return place != kNone ? elements_.KeyAt(place) : node.getParentNode();
}

const DOMElement* KOLVElementIndex::Between(const DOMElement& element, const DOMElement& top,
                                            const XMLCh* name) const {
  std::uint32_t place = kNone;
  for (const DOMNode* parent = Up(element, place); parent != nullptr && parent != &top;
       parent = Up(*parent, place)) {
    if (parent->getNodeType() == DOMNode::ELEMENT_NODE &&
        xercesc::XMLString::equals(static_cast<const DOMElement*>(parent)->getTagName(), name)) {
      return static_cast<const DOMElement*>(parent);
    }
  }
  return nullptr;
}

// The walk up stops at the first ancestor already known: each is visited once however many
// elements lie below it.
void KOLVElementIndex::AddAncestors(const DOMElement& element,
                                    std::unordered_set<const DOMNode*>& into) const {
  std::uint32_t place = kNone;
  for (const DOMNode* parent = Up(element, place); parent != nullptr && into.insert(parent).second;
       parent = Up(*parent, place)) {
  }
}

std::unordered_set<const DOMNode*> KOLVElementIndex::Wrappers() const {
  std::unordered_set<const DOMNode*> wrappers;
  for (std::uint32_t place = 0; place < elements_.Size(); ++place) {
    if (elements_.At(place).taken) {
      AddAncestors(*elements_.KeyAt(place), wrappers);
    }
  }
  return wrappers;
}

std::unordered_set<const DOMNode*> KOLVElementIndex::HoldersOfUntakenSelectors() const {
  std::unordered_set<const DOMNode*> holders;
  for (std::uint32_t place : selectors_) {
    if (!elements_.At(place).taken) {
      AddAncestors(*elements_.KeyAt(place), holders);
    }
  }
  return holders;
}
