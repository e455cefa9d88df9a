// What the rules-file reader tells a reporter while Load runs: each MergeSet and each Merge
// with its fate, each element the format does not know inside a MergeSet (unless it wraps one
// that is read), each misspelt attribute, each value too long to read, each key that is
// empty, has blanks or comes from an unexpected place, each selector element that nothing
// reads, and why a file was refused, each with the file, line and column of
// the element it is about. The grammar calls it where it decides; the texts are composed here.
// Positions come from the bytes the parser reads, kept in the file's lines as they pass (the
// file is read once), and from the index of the elements the parser made. What can be told of
// an element by itself (its names, its values, where it lies among the MergeSets) is checked as
// the index settles it, while its nodes are in the cache, and told when the grammar reaches
// it. One object per load, made only for a load given a reporter, on the loading thread; it
// borrows the reporter and the document.
#ifndef KOLV_RULES_REPORT_H
#define KOLV_RULES_REPORT_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include "KOLVAdvMerge.h"
#include "KOLVAdvMergeReporter.h"
#include "KOLVElementIndex.h"
#include "KOLVElementNames.h"
#include "KOLVFindingKind.h"
#include "KOLVPointerTable.h"
#include "KOLVRulesFileParser.h"
#include "KOLVSourceEdits.h"
#include "KOLVSourceLines.h"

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
  // The lines of the bytes read, for the reporter at the end of the load: no position is found
  // after this.
  KOLVSourceLines TakeLines() { return std::move(lines_); }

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
  // The Selection read last gives no selector.
  void NoSelector();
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
  using Position = KOLVElementIndex::Position;
  using Name = KOLVElementNames::Name;
  using Fix = KOLVSourceEdits::Fix;
  // Where a rule was filed from: the line of its Merge, and why its key may surprise.
  struct FiledKey {
    unsigned long line;
    std::string origin;  // empty, or a clause naming the Exclusion inside the Selection
  };
  // A finding about an element inside a MergeSet, made with the element and told when the
  // grammar reads the outermost MergeSet around it (at place `set`).
  struct Held {
    std::uint32_t set;
    KOLVAdvMergeFinding finding;
  };

  // What each element of a settled batch tells by itself.
  void Check(const KOLVElementIndex::Batch& batch);
  void Check(std::uint32_t set, const xercesc::DOMElement& element, Position where,
             const Name& name);
  // Sets all of `finding` but its file and variable: the severity, code, rule, group and fix
  // of `about`, `where` and `message`.
  static void Compose(const KOLVAdvMergeFinding& about, Position where, std::string_view message,
                      KOLVAdvMergeFinding& finding);
  // Tells a finding composed so, with the file.
  void Tell(const KOLVAdvMergeFinding& about, Position where, std::string_view message);
  void Warn(KOLVFindingKind kind, const xercesc::DOMElement& element, std::string_view message,
            Fix fix = {});
  void Note(const xercesc::DOMElement& element, std::string_view message);
  // Keeps a finding of `kind` about `element` for the MergeSet at place `set`.
  void Hold(std::uint32_t set, KOLVFindingKind kind, Position where, std::string_view message,
            Fix fix = {});
  void NotExactlyOne(KOLVFindingKind kind, const XMLCh* name);
  void CheckNames(std::uint32_t set, const xercesc::DOMElement& element, Position where,
                  const Name& name);
  void CheckValues(std::uint32_t set, const xercesc::DOMElement& element, Position where,
                   const Name& name);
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
  std::string message_;    // room to compose the messages of the notes told for every rule
  KOLVSourceLines lines_;  // the bytes read, to find where each start tag begins
  KOLVElementNames names_;
  KOLVElementIndex index_;  // reads lines_ and names_, declared before it
  KOLVSourceEdits edits_{index_, lines_};
  std::vector<Held> held_;    // in the document's order
  std::size_t heldTold_ = 0;  // those told so far
  // The elements the format does not know inside a MergeSet, reported at the end unless they
  // wrap one that a look-up of the grammar took.
  std::vector<const xercesc::DOMElement*> unknown_;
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
