// The grammar of rules files, read from the DOM that KOLVRulesFileParser makes:
//
//   - Every MergeSet element of the document holds rules: every Merge element below it is one
//     rule. A Merge below nested MergeSets is read once for each of them.
//   - A Merge makes a rule when exactly one Operation below it names one of the six actions
//     and exactly one Selection below it yields a selector.
//   - The selectors of a Selection, as of an Exclusion: its ItemAttributes, then its
//     GenericAttributes (each found anywhere below it, in document order), then its own
//     S3DType and ComponentClass attributes, each when not empty.
//   - A merge rule also takes, as a group, every Exclusion below its Merge that yields one.
//   - A rule is filed under its first selector (see FileRule); a key already filed keeps its
//     first rule.
//
// Each Merge ends in one MergeFate, settled in one place (Settle), which also says what it
// adds to the count that Load returns.
//
// When the load has a reporter, each decision is also told, where it is taken, to the load's
// KOLVRulesReport, which says why in words; without one, the only cost is the test of a null
// pointer in Tell, once per decision.
#include "KOLVRulesGrammar.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/util/XMLString.hpp>

#include "KOLVRulesDom.h"
#include "KOLVRulesFileNames.h"
#include "KOLVRulesReport.h"
#include "KOLVUtf8Text.h"
#include "KOLVWarningEvent.h"

using kolv_dom::AttributeValue;
using kolv_dom::ElementList;
using kolv_dom::ForEachElement;
using kolv_dom::SoleElement;
using xercesc::DOMElement;
using xercesc::DOMNodeList;

namespace {

using SelectorList = std::vector<const KOLVAdvMergeSelection*>;
using Report = KOLVRulesReport;

// Tells `report`, when there is one, of a decision: the one place that asks. The arguments are
// what the grammar holds already, so a load without a report computes nothing for it.
template <typename... Parameters, typename... Arguments>
void Tell(Report* report, void (Report::*decision)(Parameters...), Arguments&&... arguments) {
  if (report != nullptr) {
    (report->*decision)(std::forward<Arguments>(arguments)...);
  }
}

// What becomes of one Merge element.
enum class MergeFate {
  kNoOperation,    // no Operation below it, or several
  kUnknownAction,  // its Action is none of the six words
  kNoSelector,     // no sole Selection, or one that yields no selector
  kFiled,          // filed under its key
  kDuplicate,      // its key was filed before: dropped, with a warning
  kFiledNowhere,   // its first selector is neither S3DType nor ComponentClass: dropped
};

// The count a Merge of that fate adds to Load's result: every rule made, filed or not; -1 for
// missing structure, which Load does not add.
int Settle(MergeFate fate) {
  switch (fate) {
    case MergeFate::kNoOperation:
      return -1;
    case MergeFate::kUnknownAction:
    case MergeFate::kNoSelector:
      return 0;
    case MergeFate::kFiled:
    case MergeFate::kDuplicate:
    case MergeFate::kFiledNowhere:
      return 1;
  }
  return 0;
}

// The two attributes of a Selection that name a key, as the DOM spells them and as a rule
// holds them.
struct KeyAttribute {
  const char* name;
  const XMLCh* xmlName;
  const KOLVString& (*text)();
};
const KOLVString& S3DTypeText() {
  static const KOLVString text("S3DType", "UTF-8");
  return text;
}
const KOLVString& ComponentClassText() {
  static const KOLVString text("ComponentClass", "UTF-8");
  return text;
}
constexpr KeyAttribute kS3DTypeKey{"S3DType", kolv_names::kS3DType, S3DTypeText};
constexpr KeyAttribute kComponentClassKey{"ComponentClass", kolv_names::kComponentClass,
                                          ComponentClassText};

const KeyAttribute& KeyAttributeNamed(const char* name) {
  return std::strcmp(name, kS3DTypeKey.name) == 0 ? kS3DTypeKey : kComponentClassKey;
}

// The operation an Action text names; OP_NONE for any other text.
KOLVAdvMerge::operation_t OperationNamed(const XMLCh* action) {
  static constexpr struct {
    KOLVXmlChText<sizeof "collapse"> word;  // the room of the longest
    KOLVAdvMerge::operation_t operation;
  } kWords[] = {
      {"collapse", KOLVAdvMerge::OP_COLLAPSE}, {"Collapse", KOLVAdvMerge::OP_COLLAPSE},
      {"discard", KOLVAdvMerge::OP_DISCARD},   {"Discard", KOLVAdvMerge::OP_DISCARD},
      {"merge", KOLVAdvMerge::OP_MERGE},       {"Merge", KOLVAdvMerge::OP_MERGE},
  };
  for (const auto& entry : kWords) {
    if (xercesc::XMLString::equals(action, entry.word)) {
      return entry.operation;
    }
  }
  return KOLVAdvMerge::OP_NONE;
}

// A heap group of selectors that deletes its selectors with itself, until released.
struct DeleteSelectors {
  void operator()(SelectorList* list) const {
    for (const KOLVAdvMergeSelection* selector : *list) {
      delete selector;
    }
    delete list;
  }
};
using OwnedSelectors = std::unique_ptr<SelectorList, DeleteSelectors>;

void AppendSelector(SelectorList& selectors, const KOLVString& name, const KOLVString& value,
                    KOLVAdvMergeSelection::attrType_t type) {
  auto selector = std::make_unique<KOLVAdvMergeSelection>(name, value, type);
  selectors.push_back(selector.get());
  selector.release();
}

// Files `rule`, made with at least one selector, under its first selector: in the S3DType map
// when that selector is named S3DType, in the ComponentClass map when it is named
// ComponentClass, by the selector's value; nowhere for any other name. The order of the
// selectors thus decides: ItemAttributes come first, so an ItemAttribute named S3DType files
// the rule by its value even when the Selection has an S3DType attribute of its own. A key
// already in its map keeps its rule; this one is dropped with the map's warning.
MergeFate FileRule(std::unique_ptr<KOLVAdvMerge> rule, KOLVAdvMergeRuleMap& s3dTypeMap,
                   KOLVAdvMergeRuleMap& componentClassMap, KOLVRulesReport* report) {
  const KOLVAdvMergeSelection* first = rule->GetSelectors().front();
  const KOLVString& name = first->GetAttrName();
  const bool byS3DType = name == kS3DTypeKey.text();
  if (!byS3DType && !(name == kComponentClassKey.text())) {
    Tell(report, &Report::FiledNowhere, *first);
    return MergeFate::kFiledNowhere;
  }
  KOLVAdvMergeRuleMap& map = byS3DType ? s3dTypeMap : componentClassMap;
  const auto reportedMap =
      byS3DType ? KOLVRulesReport::Map::kS3DType : KOLVRulesReport::Map::kComponentClass;
  const auto [entry, added] = map.try_emplace(first->GetAttrValue(), rule.get());
  if (!added) {
    KOLVWarningEvent::Fire(
        byS3DType ? "This s3DType is already given previously. It is not added."
                  : "This ComponentClass is already given previously. It is not added.");
    Tell(report, &Report::Duplicate, reportedMap, *first, entry->second);
    return MergeFate::kDuplicate;
  }
  const KOLVAdvMerge& filed = *rule.release();  // the map's owner's now
  Tell(report, &Report::Filed, reportedMap, filed);
  return MergeFate::kFiled;
}

}  // namespace

int KOLVRulesGrammar::Document(const xercesc::DOMDocument& document) {
  Tell(report_, &Report::Parsed, document);
  int total = 0;
  ForEachElement(&document, kolv_names::kMergeSet,
                 [&](const DOMElement* mergeSet) { total += DoMergeSet(mergeSet); });
  Tell(report_, &Report::Finished);
  return total;
}

int KOLVRulesGrammar::DoMergeSet(const DOMElement* mergeSet) {
  Tell(report_, &Report::MergeSetRead, *mergeSet);
  int total = 0;
  ForEachElement(mergeSet, kolv_names::kMerge, [&](const DOMElement* merge) {
    const int made = DoOneMerge(merge);
    if (made > 0) {
      total += made;
    }
  });
  return total;
}

int KOLVRulesGrammar::DoOneMerge(const DOMElement* merge) {
  Tell(report_, &Report::MergeRead, *merge);
  const DOMElement* operation = SoleElement(merge, kolv_names::kOperation);
  if (operation == nullptr) {
    Tell(report_, &Report::NoSoleOperation);
    return Settle(MergeFate::kNoOperation);
  }
  Tell(report_, &Report::OperationRead, *operation);
  const KOLVAdvMerge::operation_t op =
      OperationNamed(AttributeValue(operation, kolv_names::kAction));
  if (op == KOLVAdvMerge::OP_NONE) {
    Tell(report_, &Report::UnknownAction, *operation);
    return Settle(MergeFate::kUnknownAction);
  }
  // Owned here until a map takes it, so that nothing leaks when an allocation fails.
  auto rule = std::make_unique<KOLVAdvMerge>(op);
  const int selectors = DoSelection(merge, rule.get());
  if (selectors <= 0) {
    Tell(report_, selectors < 0 ? &Report::NoSoleSelection : &Report::NoSelector);
    return Settle(MergeFate::kNoSelector);
  }
  if (op == KOLVAdvMerge::OP_MERGE) {
    DoExclusion(merge, rule.get());
  } else {
    Tell(report_, &Report::ExclusionsNotRead, op);
  }
  return Settle(FileRule(std::move(rule), s3dTypeMap_, componentClassMap_, report_));
}

int KOLVRulesGrammar::DoSelection(const DOMElement* merge, KOLVAdvMerge* rule) {
  const DOMElement* selection = SoleElement(merge, kolv_names::kSelection);
  if (selection == nullptr) {
    return -1;
  }
  OwnedSelectors made(new SelectorList);
  int handed = 0;
  if (MakeSelections(selection, *made) > 0) {
    for (const KOLVAdvMergeSelection*& selector : *made) {
      if (rule->AddSelector(selector)) {
        selector = nullptr;  // the rule's now
        ++handed;
      }
    }
  }
  return handed;
}

int KOLVRulesGrammar::DoExclusion(const DOMElement* merge, KOLVAdvMerge* rule) {
  const ElementList exclusions(merge, kolv_names::kExclusion);
  int handed = 0;
  for (XMLSize_t i = 0, length = exclusions.getLength(); i < length; ++i) {
    const DOMElement* exclusion = exclusions.Element(i);
    OwnedSelectors group(new SelectorList);
    if (MakeSelections(exclusion, *group) > 0 && rule->AddExclusion(group.get())) {
      group.release();
      ++handed;
      Tell(report_, &Report::ExclusionGroupAdded, *exclusion, *rule, static_cast<unsigned>(handed));
    } else {
      Tell(report_, &Report::ExclusionWithoutGroup, *exclusion);
    }
  }
  return handed;
}

int KOLVRulesGrammar::MakeSelections(const DOMElement* element, SelectorList& selectors) {
  const ElementList items(element, kolv_names::kItemAttribute);
  int total = AddAttrSelector(&items, selectors, false);
  const ElementList generics(element, kolv_names::kGenericAttribute);
  total += AddAttrSelector(&generics, selectors, true);
  Tell(report_, &Report::SelectorsRead, *element, items, generics);
  total += AddSpecialSelector(element, selectors, kS3DTypeKey.name);
  total += AddSpecialSelector(element, selectors, kComponentClassKey.name);
  return total;
}

int KOLVRulesGrammar::AddAttrSelector(const DOMNodeList* attributes, SelectorList& selectors,
                                      bool generic) {
  const KOLVAdvMergeSelection::attrType_t type =
      generic ? KOLVAdvMergeSelection::ATTR_GENERIC : KOLVAdvMergeSelection::ATTR_ITEM;
  for (XMLSize_t i = 0, length = attributes->getLength(); i < length; ++i) {
    // Every item is an element; an absent Name or Value reads as empty text, and so does one
    // longer than 127 bytes.
    const auto* element = static_cast<const DOMElement*>(attributes->item(i));
    AppendSelector(
        selectors, KOLVUtf8Text::Whole(AttributeValue(element, kolv_names::kName)).ToString(),
        KOLVUtf8Text::Whole(AttributeValue(element, kolv_names::kValue)).ToString(), type);
  }
  return static_cast<int>(attributes->getLength());
}

int KOLVRulesGrammar::AddSpecialSelector(const DOMElement* element, SelectorList& selectors,
                                         const char* attrName) {
  const KeyAttribute& key = KeyAttributeNamed(attrName);
  const KOLVUtf8Text value = KOLVUtf8Text::Whole(AttributeValue(element, key.xmlName));
  if (value.IsEmpty()) {
    return 0;
  }
  AppendSelector(selectors, key.text(), value.ToString(), KOLVAdvMergeSelection::ATTR_SPECIAL);
  return 1;
}
