// The rules-file reader's reports. Only a load given a reporter makes one, so nothing here runs
// for a host: the extra walks, the copy of the bytes read and every text are paid for by the
// checker alone.
#include "KOLVRulesReport.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <utility>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/util/XMLString.hpp>

#include "KOLVFindingKind.h"
#include "KOLVNearestName.h"
#include "KOLVRulesDom.h"
#include "KOLVRulesFileLimits.h"
#include "KOLVRulesFileNames.h"
#include "KOLVStringUtf8.h"
#include "KOLVTextPieces.h"
#include "KOLVUtf8Text.h"
#include "KOLVVisibleText.h"

using xercesc::DOMElement;
using xercesc::DOMNode;
using Kind = KOLVFindingKind;

namespace {

// Whether the element is named `name` (compared as written).
bool Named(const DOMElement& element, const XMLCh* name) {
  return xercesc::XMLString::equals(element.getTagName(), name);
}

bool SameLetters(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

const DOMElement* ElementAt(const xercesc::DOMNodeList& list, XMLSize_t i) {
  return static_cast<const DOMElement*>(list.item(i));
}

const char* MapName(KOLVRulesReport::Map map) {
  return map == KOLVRulesReport::Map::kS3DType ? "S3DType" : "ComponentClass";
}

}  // namespace

KOLVRulesReport::KOLVRulesReport(KOLVAdvMergeReporter& reporter, std::string path)
    : reporter_(reporter), index_(lines_, names_) {
  told_.file = std::move(path);
}

// The bytes are kept whole: room for all of them at once spares the copies of a growing text.
void KOLVRulesReport::Opened(std::uint64_t size) {
  lines_.Reserve(
      static_cast<std::size_t>(std::min<std::uint64_t>(size, KOLVRulesFileLimits::kMaxFileBytes)));
}

// The bytes as the parser reads them, kept with where each line starts (lines end at LF).
void KOLVRulesReport::BytesRead(const unsigned char* bytes, std::size_t size) {
  if (index_.ReadsLines() && std::memchr(bytes, '\0', size) != nullptr) {
    // Not 8-bit text: the parser's own positions are used as they are, from here on.
    Check(index_.StopReadingLines());
  }
  lines_.Append(reinterpret_cast<const char*>(bytes), size);
}

void KOLVRulesReport::ElementMade(const DOMElement& element, const DOMNode& parent, XMLFileLoc line,
                                  XMLFileLoc column) {
  Check(index_.Add(element, parent, line, column));
}

// The start tags of a batch are all found before its checks: a check may name the line of a
// MergeSet of the same batch.
void KOLVRulesReport::Check(const KOLVElementIndex::Batch& batch) {
  for (const KOLVElementIndex::Settled& settled : batch) {
    if (settled.set != KOLVElementIndex::kNone) {
      Check(settled.set, index_.ElementAt(settled.place), index_.PositionAt(settled.place),
            names_.At(settled.name));
    }
  }
}

// What the outermost MergeSet at `set` tells of an element inside it (or of itself).
void KOLVRulesReport::Check(std::uint32_t set, const DOMElement& element, Position where,
                            const Name& name) {
  if (name.mergeSet && &index_.ElementAt(set) != &element) {
    Hold(set, Kind::kNestedMergeSet, where,
         "a MergeSet inside the MergeSet at line " + std::to_string(index_.PositionAt(set).line) +
             ": its Merge elements are read once for each of the two, and counted twice");
  }
  CheckNames(set, element, where, name);
  CheckValues(set, element, where, name);
}

void KOLVRulesReport::Compose(const KOLVAdvMergeFinding& about, Position where,
                              std::string_view message, KOLVAdvMergeFinding& finding) {
  finding.severity = about.severity;
  finding.code = about.code;
  finding.line = where.line;
  finding.column = where.column;
  finding.message.assign(message.data(), message.size());
  finding.rule = about.rule;
  finding.exclusionGroup = about.exclusionGroup;
  finding.fix = about.fix;
}

void KOLVRulesReport::Tell(const KOLVAdvMergeFinding& about, Position where,
                           std::string_view message) {
  Compose(about, where, message, told_);
  reporter_.Report(told_);
}

void KOLVRulesReport::Warn(Kind kind, const DOMElement& element, std::string_view message,
                           Fix fix) {
  KOLVAdvMergeFinding about = KOLVFindingOf(kind);
  about.fix = std::move(fix);
  Tell(about, index_.Where(element), message);
}

void KOLVRulesReport::Note(const DOMElement& element, std::string_view message) {
  Tell(KOLVAdvMergeFinding{}, index_.Where(element), message);
}

void KOLVRulesReport::Hold(std::uint32_t set, Kind kind, Position where, std::string_view message,
                           Fix fix) {
  Held held{set, {}};
  held.finding.file = told_.file;
  Compose(KOLVFindingOf(kind), where, message, held.finding);
  held.finding.fix = std::move(fix);
  held_.push_back(std::move(held));
}

void KOLVRulesReport::PathTooLong(std::size_t bytes) {
  Tell(KOLVFindingOf(Kind::kPathTooLong), {},
       "the path takes " + std::to_string(bytes) +
           " bytes in UTF-8, more than 255: the file is not opened");
}

void KOLVRulesReport::Refused(const KOLVRulesFileParser::Failure& failure) {
  using Kind = KOLVRulesFileParser::Failure::Kind;
  if (failure.unopened) {
    Tell(KOLVFindingOf(KOLVFindingKind::kNotReadable), {}, "cannot be opened");
    return;
  }
  std::string message = "the file is refused";
  if (failure.kind == Kind::kMessage) {
    message += ": " + std::string(failure.message.Get());
  } else if (failure.kind == Kind::kUnexpected) {
    message += ": the parser failed unexpectedly";
  } else {
    message += ": the parser made no document of it";
  }
  const Position where = failure.located ? Position{static_cast<unsigned long>(failure.line),
                                                    static_cast<unsigned long>(failure.column)}
                                         : Position{};
  Tell(KOLVFindingOf(KOLVFindingKind::kParseError), where, message);
}

void KOLVRulesReport::OddBytes(const KOLVEncodingCheck& check) {
  using Oddity = KOLVEncodingCheck::Oddity;
  for (const auto& [oddity, kind] :
       {std::pair{Oddity::kUtf8DeclaredUtf16, Kind::kEncodingDeclaredUtf16},
        {Oddity::kBomOverridesDeclaration, Kind::kBomOverridesDeclaration},
        {Oddity::kNulPadding, Kind::kNulPadding},
        {Oddity::kStrayUtf16Byte, Kind::kStrayUtf16Byte}}) {
    const KOLVEncodingCheck::Result& at = check.GetOddity(oddity);
    if (at.line != 0) {
      Tell(KOLVFindingOf(kind),
           {static_cast<unsigned long>(at.line), static_cast<unsigned long>(at.column)},
           check.Explain(oddity));
    }
  }
}

void KOLVRulesReport::Parsed(const xercesc::DOMDocument& document) {
  Check(index_.SettleRest());
  const DOMElement* root = document.getDocumentElement();
  if (root == nullptr) {
    return;
  }
  for (const DOMElement* merge : index_.OutsideSets()) {
    Warn(Kind::kMergeOutsideSet, *merge,
         "this Merge is not inside a MergeSet and is not read: only the Merge elements of a "
         "MergeSet are rules");
  }
  if (!index_.AnySet()) {
    const DOMElement* nearMiss = index_.NearMiss();
    const DOMElement& at = nearMiss != nullptr ? *nearMiss : *root;
    Warn(Kind::kNoMergeSet, at,
         nearMiss != nullptr
             ? "the file has no MergeSet element, so it yields no rules: <" + names_.Of(at).utf8 +
                   "> is not <MergeSet>" +
                   (SameLetters(names_.Of(at).utf8, "MergeSet") ? " (names are case-sensitive)"
                                                                : "") +
                   ": did you mean <MergeSet>?"
             : std::string("the file has no MergeSet element, so it yields no rules"),
         nearMiss != nullptr ? edits_.RenamedElement(at, "MergeSet") : Fix{});
  }
}

void KOLVRulesReport::MergeSetRead(const DOMElement& mergeSet) {
  const KOLVElementIndex::OutermostSet* outermost = index_.Outermost(mergeSet);
  if (outermost == nullptr) {
    return;  // checked as part of the MergeSet around it, which is read first
  }
  const auto [place, merges] = *outermost;
  Note(mergeSet,
       "a MergeSet of " + std::to_string(merges) + " Merge element" + (merges == 1 ? "" : "s"));
  // The outermost MergeSets are read in the document's order, as their findings were held.
  for (; heldTold_ < held_.size() && held_[heldTold_].set <= place; ++heldTold_) {
    if (held_[heldTold_].set == place) {
      reporter_.Report(held_[heldTold_].finding);
    }
  }
}

void KOLVRulesReport::CheckNames(std::uint32_t set, const DOMElement& element, Position where,
                                 const Name& elementName) {
  const std::string& name = elementName.utf8;
  const KOLVElementNames::Kind* kind = elementName.kind;
  if (kind == nullptr) {
    unknown_.push_back(&element);  // reported at the end, unless it wraps what is read
    return;
  }
  const xercesc::DOMNamedNodeMap* attributes = element.getAttributes();
  for (XMLSize_t i = 0; attributes != nullptr && i < attributes->getLength(); ++i) {
    const std::string& attribute = names_.Attribute(attributes->item(i)->getNodeName());
    // Namespace declarations and prefixed attributes (xsi:...) belong to XML, not to rules.
    if (attribute.find(':') != std::string::npos || attribute == "xmlns") {
      continue;
    }
    bool known = false;
    for (const char* expected : kind->attributes) {
      known = known || attribute == expected;
    }
    // Any other attribute is ignored by the format, so metadata such as id or description
    // is allowed: only one that looks like a misspelt known name is worth a warning.
    const char* meant = known ? nullptr : KOLVNearestName(attribute, kind->attributes);
    if (meant != nullptr) {
      Hold(set, Kind::kUnknownAttribute, where,
           attribute + " is not an attribute of <" + name + "> and is not read: did you mean " +
               meant + "?",
           edits_.RenamedAttribute(element, attribute, meant));
    }
  }
}

// A value longer than 127 bytes reads as empty (KOLVUtf8Text::Whole): said where it happens.
void KOLVRulesReport::CheckValues(std::uint32_t set, const DOMElement& element, Position where,
                                  const Name& name) {
  const KOLVElementNames::Kind* kind = name.kind;
  if (kind == nullptr || name.utf8 == "Operation") {
    return;  // an Action is compared as it is, not converted
  }
  const XMLCh* const* xmlName = kind->xmlAttributes.begin();
  for (const char* attribute : kind->attributes) {
    const XMLCh* value = kolv_dom::AttributeValue(&element, *xmlName++);
    char buffer[KOLVUtf8Text::kCapacity];
    if (!KOLVUtf8Text::Encode(value, buffer, sizeof buffer)) {
      Hold(set, Kind::kValueTooLong, where,
           std::string("the ") + attribute + " attribute takes " +
               std::to_string(KOLVElementNames::Utf8(value).size()) +
               " bytes in UTF-8, more than " + std::to_string(KOLVUtf8Text::kMaxBytes) +
               ": it is read as empty");
    }
  }
}

void KOLVRulesReport::Finished() {
  // Only a Merge that holds a selector element no look-up took can have one outside its
  // Selection: the others are not walked again.
  const std::unordered_set<const DOMNode*> holders = index_.HoldersOfUntakenSelectors();
  for (const DOMElement* merge : selected_) {
    if (holders.count(merge) != 0) {
      CheckAttributesOutside(*merge);
    }
  }
  if (unknown_.empty()) {
    return;  // the walk up from every element taken is only for telling wrappers apart
  }
  const std::unordered_set<const DOMNode*> wrappers = index_.Wrappers();
  for (const DOMElement* element : unknown_) {
    if (wrappers.count(element) != 0) {
      continue;  // a wrapper: the look-ups, among all descendants, read what it holds
    }
    // Composed in the room kept for messages: a file may hold thousands of these.
    const Name& name = names_.Of(*element);
    message_.assign("<").append(name.utf8).append(
        "> is not an element of rules files and is not read");
    if (name.nearestKind != nullptr) {
      message_.append(": did you mean <").append(name.nearestKind).append(">?");
    }
    Warn(Kind::kUnknownElement, *element, message_,
         name.nearestKind != nullptr ? edits_.RenamedElement(*element, name.nearestKind) : Fix{});
  }
}

// An ItemAttribute or GenericAttribute of a Merge whose Selection was read, that neither the
// Selection nor an Exclusion took, narrows nothing. One inside an Exclusion that was not read
// has its own finding (exclusion-ignored).
void KOLVRulesReport::CheckAttributesOutside(const DOMElement& merge) {
  for (const XMLCh* name :
       {kolv_names::kItemAttribute.Get(), kolv_names::kGenericAttribute.Get()}) {
    kolv_dom::ForEachElement(&merge, name, [&](const DOMElement* element) {
      if (index_.Taken(*element) ||
          index_.Between(*element, merge, kolv_names::kExclusion) != nullptr) {
        return;
      }
      Warn(Kind::kAttributeOutsideSelection, *element,
           "this " + names_.Of(*element).utf8 +
               " is in neither the Selection nor an Exclusion of its Merge and is not read, so "
               "the rule selects more items than it says: move it into the Selection");
    });
  }
}

void KOLVRulesReport::MergeRead(const DOMElement& merge) {
  merge_ = &merge;
  // Only nested MergeSets read a Merge twice; only this reading takes a Merge element.
  rereading_ = index_.Take(merge) && index_.NestedSets();
  selection_ = firstSource_ = firstInExclusion_ = nullptr;
}

void KOLVRulesReport::OperationRead(const DOMElement& operation) {
  index_.Take(operation);
}

void KOLVRulesReport::SelectorsRead(const DOMElement& owner, const xercesc::DOMNodeList& items,
                                    const xercesc::DOMNodeList& generics) {
  index_.Take(owner);
  for (const xercesc::DOMNodeList* list : {&items, &generics}) {
    for (XMLSize_t i = 0; i < list->getLength(); ++i) {
      index_.Take(*ElementAt(*list, i));
    }
  }
  if (!Named(owner, kolv_names::kSelection)) {
    return;
  }
  if (!rereading_) {
    selected_.push_back(merge_);
  }
  selection_ = &owner;
  firstSource_ = items.getLength() > 0      ? ElementAt(items, 0)
                 : generics.getLength() > 0 ? ElementAt(generics, 0)
                                            : &owner;
  firstInExclusion_ = index_.Between(*firstSource_, owner, kolv_names::kExclusion);
  CheckExclusionsInside(owner, items);
  CheckExclusionsInside(owner, generics);
}

// The look-ups of a Selection take every descendant, so the selector elements of an Exclusion
// placed inside it become the Selection's own.
void KOLVRulesReport::CheckExclusionsInside(const DOMElement& selection,
                                            const xercesc::DOMNodeList& attributes) {
  for (XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const DOMElement* exclusion =
        index_.Between(*ElementAt(attributes, i), selection, kolv_names::kExclusion);
    if (exclusion == nullptr || !inside_.insert(exclusion).second) {
      continue;
    }
    Warn(Kind::kExclusionInSelection, *exclusion,
         "this Exclusion is inside the Selection, so its " +
             names_.Of(*ElementAt(attributes, i)).utf8 +
             " elements are read as the Selection's selectors too" +
             (exclusion == firstInExclusion_
                  ? std::string(", and the first of them gives the rule its key")
                  : std::string()) +
             ": move the Exclusion out of the Selection, to be a child of the Merge");
  }
}

void KOLVRulesReport::NoSoleOperation() {
  NotExactlyOne(Kind::kOperationCount, kolv_names::kOperation);
}

void KOLVRulesReport::UnknownAction(const DOMElement& operation) {
  if (operation.getAttributeNode(kolv_names::kAction) == nullptr) {
    Warn(Kind::kUnknownAction, operation, "rule skipped: the Operation has no Action");
    return;
  }
  const std::string action =
      KOLVElementNames::Utf8(kolv_dom::AttributeValue(&operation, kolv_names::kAction));
  const std::string word(KOLVTrimmed(action, " \t\n\r"));
  const std::initializer_list<const char*> actions = {"merge", "collapse", "discard",
                                                      "Merge", "Collapse", "Discard"};
  const char* meant = KOLVNearestName(word, actions);
  std::string why;
  // The edit: the word meant, or the word itself without its blanks when it is an Action.
  const bool blanksOnly = word != action && std::any_of(actions.begin(), actions.end(),
                                                        [&](const char* a) { return word == a; });
  Fix fix;
  if (meant != nullptr || blanksOnly) {
    fix = edits_.NewValue(operation, "Action", [&](std::string_view) {
      return std::string(meant != nullptr ? meant : word);
    });
  }
  if (action.empty()) {
    why = "Action is empty";
  } else if (word != action && meant == nullptr) {
    why = "Action " + KOLVShown(action) + " has blanks around the word, which are not removed";
  } else {
    why = "Action " + KOLVShown(action) +
          " is not one of merge, Merge, collapse, Collapse, discard, Discard";
    if (meant != nullptr) {
      why += std::string(": did you mean ") + KOLVShown(meant) + "?";
    }
  }
  Warn(Kind::kUnknownAction, operation, "rule skipped: " + why, std::move(fix));
}

void KOLVRulesReport::NoSoleSelection() {
  NotExactlyOne(Kind::kSelectionCount, kolv_names::kSelection);
}

// The Merge being read has not exactly one element named `name` below it.
void KOLVRulesReport::NotExactlyOne(Kind kind, const XMLCh* name) {
  const kolv_dom::ElementList found(merge_, name);
  const XMLSize_t count = found.getLength();
  Warn(kind, *merge_,
       "rule skipped: a Merge needs exactly one " + KOLVElementNames::Utf8(name) +
           " below it, and this one has " + (count == 0 ? "none" : std::to_string(count)));
}

void KOLVRulesReport::NoSelector() {
  Warn(Kind::kNoSelector, *selection_,
       "rule skipped: the Selection gives no selector (no ItemAttribute or GenericAttribute "
       "below it, and no S3DType or ComponentClass attribute that is set and at most " +
           std::to_string(KOLVUtf8Text::kMaxBytes) + " bytes long)");
}

void KOLVRulesReport::ExclusionsNotRead(KOLVAdvMerge::operation_t operation) {
  const char* kind = operation == KOLVAdvMerge::OP_COLLAPSE ? "collapse" : "discard";
  kolv_dom::ForEachElement(merge_, kolv_names::kExclusion, [&](const DOMElement* exclusion) {
    Warn(Kind::kExclusionIgnored, *exclusion,
         std::string("a ") + kind + " rule takes no exclusions: this Exclusion is not read");
  });
}

void KOLVRulesReport::ExclusionWithoutGroup(const DOMElement& exclusion) {
  Warn(Kind::kEmptyExclusion, exclusion,
       "the Exclusion gives no selector, so the rule gets no exclusion group from it");
}

void KOLVRulesReport::Filed(Map map, const KOLVAdvMerge& rule) {
  const KOLVAdvMergeSelection& first = *rule.GetSelectors().front();
  const std::string key = KOLVUtf8Of(first.GetAttrValue());
  const Position where = index_.Where(*merge_);
  filed_.Add(&rule, FiledKey{where.line, KeyOrigin()});
  KOLVAdvMergeFinding about;
  about.rule = &rule;
  message_.assign("rule filed in the ").append(MapName(map)).append(" map under ");
  KOLVAppendShown(message_, key);
  Tell(about, where, message_);
  CheckKey(map, key);
  CheckKeySource(map, first);
}

// ", whose key comes from ...", when the key of the rule being read came from an Exclusion
// placed inside its Selection.
std::string KOLVRulesReport::KeyOrigin() {
  if (firstInExclusion_ == nullptr) {
    return {};
  }
  return ", whose key comes from the " + names_.Of(*firstSource_).utf8 + " at line " +
         std::to_string(index_.Where(*firstSource_).line) +
         " inside the Exclusion that its Selection holds";
}

// A key that is empty, or has blanks around it, files the rule where no item's value is.
void KOLVRulesReport::CheckKey(Map map, const std::string& key) {
  const bool fromElement = firstSource_ != nullptr && firstSource_ != selection_;
  if (key.empty() && fromElement) {
    const XMLCh* value = kolv_dom::AttributeValue(firstSource_, kolv_names::kValue);
    if (*value != 0) {
      return;  // too long to read: value-too-long says so
    }
    Warn(Kind::kEmptyKey, *firstSource_,
         std::string("the rule is filed in the ") + MapName(map) +
             " map under the empty key: this " + names_.Of(*firstSource_).utf8 + " named " +
             MapName(map) + " has " +
             (firstSource_->getAttributeNode(kolv_names::kValue) == nullptr ? "no Value"
                                                                            : "an empty Value") +
             ": give it the " + MapName(map) + " of the items to select");
  } else if (!key.empty() && KOLVTrimmed(key, " \t\n\r") != key) {
    const DOMElement& holder = fromElement ? *firstSource_ : *selection_;
    Warn(
        Kind::kKeyBlanks, holder,
        std::string("the ") + MapName(map) + " key " + KOLVShown(key) +
            " has blanks around it, which are not removed: the rule is filed under that, not "
            "under " +
            KOLVShown(std::string(KOLVTrimmed(key, " \t\n\r"))) + ": remove the blanks",
        edits_.NewValue(holder, fromElement ? "Value" : MapName(map), [](std::string_view written) {
          return std::string(KOLVTrimmed(written, " \t\n\r"));
        }));
  }
}

// A GenericAttribute named S3DType or ComponentClass makes a selector before the Selection's
// own attributes do, so it files the rule in place of the Selection's own key.
void KOLVRulesReport::CheckKeySource(Map map, const KOLVAdvMergeSelection& first) {
  if (selection_ == nullptr || names_.Of(*firstSource_).utf8 != "GenericAttribute") {
    return;
  }
  for (const auto& [own, name] :
       {std::pair<const char*, const XMLCh*>{"S3DType", kolv_names::kS3DType},
        {"ComponentClass", kolv_names::kComponentClass}}) {
    const std::string value = KOLVElementNames::Utf8(kolv_dom::AttributeValue(selection_, name));
    if (value.empty()) {
      continue;
    }
    Warn(Kind::kKeyOverridden, *firstSource_,
         std::string("the rule is filed in the ") + MapName(map) + " map under " +
             KOLVShown(KOLVUtf8Of(first.GetAttrValue())) +
             ", this GenericAttribute's Value, not by the Selection's own " + own + "=" +
             KOLVShown(value) +
             ": GenericAttribute selectors come before the Selection's own attributes; to file "
             "it by its own key, add <ItemAttribute Name=\"" +
             own + "\" Value=" + KOLVShown(value) + "/> to the Selection");
    return;
  }
}

void KOLVRulesReport::Duplicate(Map map, const KOLVAdvMergeSelection& firstSelector,
                                const KOLVAdvMerge* filed) {
  const std::string text = KOLVUtf8Of(firstSelector.GetAttrValue());
  const std::uint32_t first = filed_.Find(filed);
  const std::string where =
      first != KOLVPointerTable<KOLVAdvMerge, FiledKey>::kNone
          ? "the rule at line " + std::to_string(filed_.At(first).line) + filed_.At(first).origin
          : std::string("an earlier rule");
  Warn(Kind::kDuplicateKey, *merge_,
       rereading_ ? std::string("this Merge is read a second time, through a nested MergeSet: ") +
                        MapName(map) + " " + KOLVShown(text) +
                        " is filed already (by its first reading), so it is counted again and "
                        "not filed"
                  : std::string(MapName(map)) + " " + KOLVShown(text) + " is filed already by " +
                        where + "; this rule is counted and not filed");
  if (!rereading_) {
    CheckKeySource(map, firstSelector);
  }
}

void KOLVRulesReport::ExclusionGroupAdded(const DOMElement& exclusion, const KOLVAdvMerge& rule,
                                          unsigned group) {
  KOLVAdvMergeFinding about;
  about.rule = &rule;
  about.exclusionGroup = group;
  message_.assign("exclusion group ").append(std::to_string(group)).append(" of the rule");
  Tell(about, index_.Where(exclusion), message_);
}

void KOLVRulesReport::FiledNowhere(const KOLVAdvMergeSelection& first) {
  // A Selection's own attributes give selectors named S3DType and ComponentClass only, so a
  // first selector of another name is an ItemAttribute's or a GenericAttribute's.
  Warn(Kind::kFiledNowhere, *merge_,
       "rule counted but filed nowhere: its first selector is " +
           KOLVShown(KOLVUtf8Of(first.GetAttrName())) +
           " (ItemAttribute and GenericAttribute selectors come before the Selection's own "
           "attributes), and only a first selector named S3DType or ComponentClass files a "
           "rule");
}
