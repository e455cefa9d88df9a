// The reader of the host interface: a shell over KOLVRulesLoad, with no reporter and the
// refusal printed to standard output, as the interface has it. Its steps are the grammar's,
// run without a report.
#include "KOLVAdvMergeReader.h"

#include <iostream>

#include "KOLVRulesGrammar.h"
#include "KOLVRulesLoad.h"

// Both maps are bound by reference, so what Load files appears directly in the caller's maps. The
// null parser marks the reader as unused.
KOLVAdvMergeReader::KOLVAdvMergeReader(KOLVAdvMergeRuleMap& s3dTypeMap,
                                       KOLVAdvMergeRuleMap& componentClassMap)
    : parser(nullptr), s3dTypeMap(s3dTypeMap), componentClassMap(componentClassMap) {}

// The pointer is copied only for its null or non-null state, so a copy of a used reader refuses to
// load as well. xercesInit is built afresh, not copied, which gives the copy its own hold on the
// XML platform, whichever of the two is destroyed first.
KOLVAdvMergeReader::KOLVAdvMergeReader(const KOLVAdvMergeReader& other)
    : parser(other.parser),
      s3dTypeMap(other.s3dTypeMap),
      componentClassMap(other.componentClassMap),
      xercesInit() {}

KOLVAdvMergeReader::~KOLVAdvMergeReader() = default;

bool KOLVAdvMergeReader::IsValid() const {
  return true;
}

int KOLVAdvMergeReader::Load(KOLVFilePath path) {
  // A used reader stops here, before the path is looked at and with nothing printed: after a Load
  // that returned 3, a second call gives -1 and the maps keep their rules.
  if (parser != nullptr) {
    return -1;
  }
  const KOLVRulesLoad::Result result =
      KOLVRulesLoad(s3dTypeMap, componentClassMap, nullptr).FromFile(path);
  // Kept only as the mark tested above and not dereferenced in this class. A null here, as when
  // Xerces offers no implementation, leaves the reader free for another Load.
  parser = result.parser;
  result.PrintRefusal(std::cout);
  return result.count;
}

// Like the steps below, this runs on a temporary grammar over the same two maps, so nothing but
// the maps and the arguments carries over from one step to the next. The used mark is neither
// tested nor set.
int KOLVAdvMergeReader::DoMergeSet(const xercesc::DOMElement* mergeSet) {
  return KOLVRulesGrammar(s3dTypeMap, componentClassMap, nullptr).DoMergeSet(mergeSet);
}

int KOLVAdvMergeReader::DoOneMerge(const xercesc::DOMElement* merge) {
  return KOLVRulesGrammar(s3dTypeMap, componentClassMap, nullptr).DoOneMerge(merge);
}

int KOLVAdvMergeReader::DoSelection(const xercesc::DOMElement* merge, KOLVAdvMerge* rule) {
  return KOLVRulesGrammar(s3dTypeMap, componentClassMap, nullptr).DoSelection(merge, rule);
}

int KOLVAdvMergeReader::DoExclusion(const xercesc::DOMElement* merge, KOLVAdvMerge* rule) {
  return KOLVRulesGrammar(s3dTypeMap, componentClassMap, nullptr).DoExclusion(merge, rule);
}

int KOLVAdvMergeReader::MakeSelections(const xercesc::DOMElement* element,
                                       std::vector<const KOLVAdvMergeSelection*>& selectors) {
  return KOLVRulesGrammar(s3dTypeMap, componentClassMap, nullptr)
      .MakeSelections(element, selectors);
}

int KOLVAdvMergeReader::AddAttrSelector(const xercesc::DOMNodeList* attributes,
                                        std::vector<const KOLVAdvMergeSelection*>& selectors,
                                        bool generic) {
  return KOLVRulesGrammar(s3dTypeMap, componentClassMap, nullptr)
      .AddAttrSelector(attributes, selectors, generic);
}

int KOLVAdvMergeReader::AddSpecialSelector(const xercesc::DOMElement* element,
                                           std::vector<const KOLVAdvMergeSelection*>& selectors,
                                           const char* attrName) {
  return KOLVRulesGrammar(s3dTypeMap, componentClassMap, nullptr)
      .AddSpecialSelector(element, selectors, attrName);
}
