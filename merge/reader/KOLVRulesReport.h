// What the rules-file reader tells an observer while Load runs: each MergeSet and each Merge
// with its fate, each element the format does not know inside a MergeSet (unless it wraps one
// that is read), each misspelt attribute, each value too long to read, each key that is
// empty, has blanks or comes from an unexpected place, each selector element that nothing
// reads, and why a file was refused, each with the file, line and column of
// the element it is about. The grammar calls it where it decides; the texts are composed here.
// Positions come from the bytes the parser reads, shown to the report as they pass: the file
// is read once. One object per load, made only for a load given a reporter, on the loading
// thread; it borrows the reporter and the document.
#ifndef KOLV_RULES_REPORT_H
#define KOLV_RULES_REPORT_H

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include "KOLVAdvMerge.h"
#include "KOLVAdvMergeObserver.h"
#include "KOLVFindingKind.h"
#include "KOLVRulesFileParser.h"

struct KOLVRulesElementKind;  // an element of the format and its attributes

class KOLVRulesReport : public KOLVRulesFileParser::ElementObserver {
 public:
  // The map a rule went to, when it went to one.
  enum class Map { kS3DType, kComponentClass };

  // Reports to `observer` about the file at `path` (UTF-8).
  KOLVRulesReport(KOLVAdvMergeObserver& observer, std::string path);
  KOLVRulesReport(const KOLVRulesReport&) = delete;
  KOLVRulesReport& operator=(const KOLVRulesReport&) = delete;
  virtual ~KOLVRulesReport() = default;

  // What the parser read, and where it made each element.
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
  void Duplicate(Map map, const KOLVAdvMergeSelection& first);
  void FiledNowhere(const KOLVAdvMergeSelection& first);

 private:
  struct Position {
    unsigned long line = 0;
    unsigned long column = 0;
  };
  // Where a key was filed from: the line of its Merge, and why its key may surprise.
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
  };

  // Where the last position was found: a line, a byte of it, the characters before that byte.
  struct Cursor {
    unsigned long line = 0;
    std::size_t byte = 0;
    unsigned long before = 0;
  };

  unsigned long LineCount() const;
  std::string_view Line(unsigned long line) const;
  std::size_t ByteOfColumn(unsigned long line, std::string_view text, unsigned long column,
                           unsigned long& before);
  Position Where(const xercesc::DOMElement& element) const;
  const xercesc::DOMNode* Parent(const xercesc::DOMNode& node) const;
  const xercesc::DOMElement* Between(const xercesc::DOMElement& element,
                                     const xercesc::DOMElement& top, const XMLCh* name) const;
  // Tells `finding` (its kind set) with the file, `where` and `message`.
  void Tell(KOLVAdvMergeFinding finding, Position where, std::string message);
  void Warn(KOLVFindingKind kind, const xercesc::DOMElement& element, std::string message);
  void Note(const xercesc::DOMElement& element, std::string message);
  void NotExactlyOne(KOLVFindingKind kind, const XMLCh* name);
  const Name& NameOf(const xercesc::DOMElement& element);
  const std::string& AttributeName(const XMLCh* name);
  void CheckNames(const xercesc::DOMElement& element, const Name& name);
  void CheckValues(const xercesc::DOMElement& element, const Name& name);
  void Take(const xercesc::DOMElement& element);
  std::unordered_set<const xercesc::DOMNode*> Wrappers() const;
  void CheckKey(Map map, const std::string& key);
  void CheckKeySource(Map map, const KOLVAdvMergeSelection& first);
  void CheckExclusionsInside(const xercesc::DOMElement& selection,
                             const xercesc::DOMNodeList& attributes);
  void CheckAttributesOutside(const xercesc::DOMElement& merge);
  std::string KeyOrigin();

  KOLVAdvMergeObserver& observer_;
  const std::string path_;
  // The bytes read, to find where each start tag begins, and where each line starts in them;
  // dropped for a file that is not 8-bit text.
  std::string text_;
  std::vector<std::size_t> lineStarts_{0};
  bool eightBit_ = true;
  Cursor cursor_;
  // Where each element's start tag begins, the node it was appended to and whether a look-up
  // of the grammar took it, by element: open addressing with linear probing, so that the
  // hundreds of thousands of elements of a large file cost one probe each and no allocation
  // of their own.
  class PositionTable {
   public:
    struct Slot {
      const xercesc::DOMElement* element = nullptr;  // null: free
      Position position;
      const xercesc::DOMNode* parent = nullptr;  // null: not told
      bool taken = false;
    };
    void Set(const Slot& made);  // keeps `taken`
    void Take(const xercesc::DOMElement* element);
    const Slot* Get(const xercesc::DOMElement* element) const;  // null when none was set
    // Calls `visit` with every element taken, in no particular order.
    template <typename Visit>
    void ForEachTaken(Visit visit) const {
      for (const Slot& slot : slots_) {
        if (slot.taken) {
          visit(*slot.element);
        }
      }
    }

   private:
    Slot& Find(const xercesc::DOMElement* element);  // a free slot when there is none
    std::size_t First(const xercesc::DOMElement* element) const;
    void Grow();

    std::vector<Slot> slots_;  // a power of two in size, at most half used
    std::size_t used_ = 0;
  };
  PositionTable positions_;
  std::unordered_map<const XMLCh*, Name> names_;  // by the document's copy of each name
  std::unordered_map<const XMLCh*, std::string> attributeNames_;  // likewise, as UTF-8
  // The Merge elements below each outermost MergeSet (one inside no other), counted when the
  // document is parsed.
  std::unordered_map<const xercesc::DOMElement*, std::size_t> mergesInSet_;
  bool nestedSets_ = false;  // some MergeSet is inside another, so a Merge may be read twice
  std::unordered_set<const xercesc::DOMElement*> read_;  // Merges read once already
  // The elements the format does not know, reported at the end unless they wrap one that a
  // look-up of the grammar took.
  std::vector<const xercesc::DOMElement*> unknown_;
  // Merges whose Selection was read, and Exclusions found inside a Selection, once each.
  std::vector<const xercesc::DOMElement*> selected_;
  std::unordered_set<const xercesc::DOMElement*> inside_;
  // Where each key was filed from, per map.
  std::unordered_map<std::string, FiledKey> filedAt_[2];
  const xercesc::DOMElement* merge_ = nullptr;  // the Merge being read
  bool rereading_ = false;                      // it was read before, through another MergeSet
  // Of the Merge being read: its Selection, the element that gave its first selector, and
  // the Exclusion inside the Selection that this element lies in (null: none).
  const xercesc::DOMElement* selection_ = nullptr;
  const xercesc::DOMElement* firstSource_ = nullptr;
  const xercesc::DOMElement* firstInExclusion_ = nullptr;
};

#endif
