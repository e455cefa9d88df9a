// What the rules-file reader tells a reporter while Load runs: each MergeSet and each Merge
// with its fate, each element the format does not know inside a MergeSet (unless it wraps one
// that is read), each misspelt attribute, each value too long to read, each key that is
// empty, has blanks or comes from an unexpected place, each selector element that nothing
// reads, and why a file was refused, each with the file, line and column of
// the element it is about. The grammar calls it where it decides; the texts are composed here.
// Positions come from the bytes the parser reads, shown to the report as they pass: the file
// is read once. What can be told of an element by itself (its names, its values, where it lies
// among the MergeSets) is found as the parser makes it, while its nodes are in the cache, and
// told when the grammar reaches it. One object per load, made only for a load given a
// reporter, on the loading thread; it borrows the reporter and the document.
#ifndef KOLV_RULES_REPORT_H
#define KOLV_RULES_REPORT_H

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include "KOLVAdvMerge.h"
#include "KOLVAdvMergeReporter.h"
#include "KOLVFindingKind.h"
#include "KOLVPointerTable.h"
#include "KOLVRulesFileParser.h"
#include "KOLVSourceLines.h"

struct KOLVRulesElementKind;  // an element of the format and its attributes

class KOLVRulesReport : public KOLVRulesFileParser::ElementSink {
 public:
  // The map a rule went to, when it went to one.
  enum class Map { kS3DType, kComponentClass };

  // Reports to `reporter` about the file at `path` (UTF-8).
  KOLVRulesReport(KOLVAdvMergeReporter& reporter, std::string path);
  KOLVRulesReport(const KOLVRulesReport&) = delete;
  KOLVRulesReport& operator=(const KOLVRulesReport&) = delete;
  virtual ~KOLVRulesReport() = default;

  // What the parser read, and where it made each element.
  void Opened(std::uint64_t size) override;
  void BytesRead(const unsigned char* bytes, std::size_t size) override;
  void ElementMade(const xercesc::DOMElement& element, const xercesc::DOMNode& parent,
                   XMLFileLoc line, XMLFileLoc column) override;

  // --- the file as a whole ---
  void PathTooLong(std::size_t bytes);
  void Refused(const KOLVRulesFileParser::Failure& failure);
  // The bytes of a parsed file were odd in ways that leave every rule intact: one warning each.
  void OddBytes(const KOLVEncodingCheck& check);
  // The document has been parsed: reports what lies outside every MergeSet. Comes before
  // every MergeSetRead.
  void Parsed(const xercesc::DOMDocument& document);
  // Every MergeSet has been read: reports the elements that no look-up of the grammar took.
  void Finished();

  // --- the grammar's decisions ---
  // A MergeSet is read: its own findings (nesting, names the format does not know, values too
  // long), once per element.
  void MergeSetRead(const xercesc::DOMElement& mergeSet);
  // A Merge is read; the fates below are about this one until the next.
  void MergeRead(const xercesc::DOMElement& merge);
  void NoSoleOperation();
  void OperationRead(const xercesc::DOMElement& operation);
  void UnknownAction(const xercesc::DOMElement& operation);
  void NoSoleSelection();
  void NoSelector(const xercesc::DOMElement& selection);
  void ExclusionsNotRead(KOLVAdvMerge::operation_t operation);
  void ExclusionWithoutGroup(const xercesc::DOMElement& exclusion);
  // The Exclusion gave `rule` its exclusion group number `group` (1-based).
  void ExclusionGroupAdded(const xercesc::DOMElement& exclusion, const KOLVAdvMerge& rule,
                           unsigned group);
  // The ItemAttributes and GenericAttributes found below a Selection or an Exclusion, which
  // made its selectors in this order.
  void SelectorsRead(const xercesc::DOMElement& owner, const xercesc::DOMNodeList& items,
                     const xercesc::DOMNodeList& generics);
  void Filed(Map map, const KOLVAdvMerge& rule);
  // The rule being read has the key under which its map holds `filed` already (only compared:
  // it may be any pointer the maps' owner put there).
  void Duplicate(Map map, const KOLVAdvMergeSelection& first, const KOLVAdvMerge* filed);
  void FiledNowhere(const KOLVAdvMergeSelection& first);

 private:
  struct Position {
    unsigned long line = 0;
    unsigned long column = 0;
  };
  // Where a rule was filed from: the line of its Merge, and why its key may surprise.
  struct FiledKey {
    unsigned long line;
    std::string origin;  // empty, or a clause naming the Exclusion inside the Selection
  };

  // An element name as the report uses it.
  struct Name {
    std::string utf8;
    std::string opening;                         // "<" and the name, as a start tag opens
    const KOLVRulesElementKind* kind = nullptr;  // null: not an element of rules files
    bool nearMergeSet = false;                   // a near miss of "MergeSet", or that name itself
    bool mergeSet = false;                       // "MergeSet"
    bool merge = false;                          // "Merge"
    bool selector = false;                       // "ItemAttribute" or "GenericAttribute"
  };

  // What is known of an element the parser made, in 16 bytes: a file within the size limit
  // has fewer lines, columns and elements than 32 bits count.
  struct Made {
    std::uint32_t line = 0;  // where its start tag begins
    std::uint32_t column = 0;
    // The place of the node it was appended to; UINT32_MAX when that is no element the parser
    // made (the document, an entity reference) or it was not told.
    std::uint32_t parentPlace = UINT32_MAX;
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

  // A finding about an element inside a MergeSet, made with the element and told when the
  // grammar reads the outermost MergeSet around it (at place `set`).
  struct Held {
    std::uint32_t set;
    KOLVAdvMergeFinding finding;
  };

  // Where the start tag that opens with `opening` and ends at `end` begins.
  Position StartTag(const std::string& opening, Position end);
  // The open element that `parent` is or lies in, left at the top of open_; one with a null
  // element when there is none.
  Open OpenParent(const xercesc::DOMNode& parent);
  // Returns the place of the outermost MergeSet the element is or lies in; kNone: none.
  std::uint32_t Place(const xercesc::DOMElement& element, const Name& name, const Open& parent,
                      std::uint32_t place);
  // Finds where each pending element starts and what can be said of it.
  void Settle();
  void Check(std::uint32_t set, const xercesc::DOMElement& element, const Made& made,
             const Name& name);
  Position Where(const xercesc::DOMElement& element) const;
  // The parent of `node`, whose place is `place` (kNone: not known); `place` becomes the
  // parent's, so that a walk up looks up no place but the first.
  const xercesc::DOMNode* Up(const xercesc::DOMNode& node, std::uint32_t& place) const;
  const xercesc::DOMElement* Between(const xercesc::DOMElement& element,
                                     const xercesc::DOMElement& top, const XMLCh* name) const;
  // Sets all of `finding` but its file and variable: the severity, code, rule and group of
  // `about`, `where` and `message`.
  static void Compose(const KOLVAdvMergeFinding& about, Position where, std::string_view message,
                      KOLVAdvMergeFinding& finding);
  // Tells a finding composed so, with the file.
  void Tell(const KOLVAdvMergeFinding& about, Position where, std::string_view message);
  void Warn(KOLVFindingKind kind, const xercesc::DOMElement& element, std::string_view message);
  void Note(const xercesc::DOMElement& element, std::string_view message);
  // Keeps a finding of `kind` about `element` for the MergeSet at place `set`.
  void Hold(std::uint32_t set, KOLVFindingKind kind, Position where, std::string_view message);
  void NotExactlyOne(KOLVFindingKind kind, const XMLCh* name);
  std::uint32_t NamePlace(const xercesc::DOMElement& element);
  const Name& NameOf(const xercesc::DOMElement& element);
  const std::string& AttributeName(const XMLCh* name);
  void CheckNames(std::uint32_t set, const xercesc::DOMElement& element, Position where,
                  const Name& name);
  void CheckValues(std::uint32_t set, const xercesc::DOMElement& element, Position where,
                   const Name& name);
  // Marks `element` taken; whether it was taken before.
  bool Take(const xercesc::DOMElement& element);
  // Adds the ancestors of `element` to `into`, up to the first one that is in it already.
  void AddAncestors(const xercesc::DOMElement& element,
                    std::unordered_set<const xercesc::DOMNode*>& into) const;
  std::unordered_set<const xercesc::DOMNode*> Wrappers() const;
  std::unordered_set<const xercesc::DOMNode*> HoldersOfUntakenSelectors() const;
  void CheckKey(Map map, const std::string& key);
  void CheckKeySource(Map map, const KOLVAdvMergeSelection& first);
  void CheckExclusionsInside(const xercesc::DOMElement& selection,
                             const xercesc::DOMNodeList& attributes);
  void CheckAttributesOutside(const xercesc::DOMElement& merge);
  std::string KeyOrigin();

  KOLVAdvMergeReporter& reporter_;
  // The finding last told, its file set once: each report reuses its strings' room, so that
  // telling a finding allocates nothing of its own.
  KOLVAdvMergeFinding told_;
  std::string message_;  // room to compose the messages of the notes told for every rule
  // The bytes read, to find where each start tag begins; not looked into from the first chunk
  // that is not 8-bit text on.
  KOLVSourceLines lines_;
  bool eightBit_ = true;
  Elements elements_;  // every element the parser made, in the document's order
  std::vector<Open> open_;
  // Elements made whose start tags are not found yet (their places hold where the parser was
  // then) nor their checks made, with the outermost MergeSet around each and its name: worked
  // through kBatch at a time, so that the parser and the report each run long enough to keep
  // their code in the cache, while the elements' nodes are still in it.
  struct Pending {
    std::uint32_t place;
    std::uint32_t set;
    std::uint32_t name;
  };
  static constexpr std::size_t kBatch = 64;
  std::vector<Pending> pending_;
  // Where the start tag of the element made last ends (its line, and the byte after its ">"
  // in that line): each start tag begins behind the one before it ends, so the look back for
  // the next one stops there. An element that an entity reference made has no tag of its own
  // in the file, and so costs no more than the text back to the element before it.
  struct TagEnd {
    unsigned long line = 1;
    std::size_t byte = 0;
  };
  TagEnd lastEnd_;
  // By the document's copy of each name. Names are added as the parser makes the elements, and
  // a Name's reference holds until the next one is added.
  KOLVPointerTable<XMLCh, Name> names_;
  KOLVPointerTable<XMLCh, std::string> attributeNames_;  // likewise, as UTF-8
  // Found while the parser made the elements, told when the document has been parsed: whether
  // it has a MergeSet, the first element named near "MergeSet", and the Merge elements
  // outside every MergeSet.
  bool anySet_ = false;
  const xercesc::DOMElement* nearMiss_ = nullptr;
  std::vector<const xercesc::DOMElement*> outsideSets_;
  // Each outermost MergeSet (one inside no other): its place, and the Merge elements below it.
  struct OutermostSet {
    std::uint32_t place;
    std::size_t merges;
  };
  std::unordered_map<const xercesc::DOMElement*, OutermostSet> outermostSets_;
  bool nestedSets_ = false;   // some MergeSet is inside another, so a Merge may be read twice
  std::vector<Held> held_;    // in the document's order
  std::size_t heldTold_ = 0;  // those told so far
  // The elements the format does not know inside a MergeSet, reported at the end unless they
  // wrap one that a look-up of the grammar took.
  std::vector<const xercesc::DOMElement*> unknown_;
  // The places of the ItemAttribute and GenericAttribute elements, in the document's order.
  std::vector<std::uint32_t> selectors_;
  // Merges whose Selection was read, and Exclusions found inside a Selection, once each.
  std::vector<const xercesc::DOMElement*> selected_;
  std::unordered_set<const xercesc::DOMElement*> inside_;
  // Where each rule filed by this load was filed from.
  KOLVPointerTable<KOLVAdvMerge, FiledKey> filed_;
  const xercesc::DOMElement* merge_ = nullptr;  // the Merge being read
  bool rereading_ = false;                      // it was read before, through another MergeSet
  // Of the Merge being read: its Selection, the element that gave its first selector, and
  // the Exclusion inside the Selection that this element lies in (null: none).
  const xercesc::DOMElement* selection_ = nullptr;
  const xercesc::DOMElement* firstSource_ = nullptr;
  const xercesc::DOMElement* firstInExclusion_ = nullptr;
};

#endif
