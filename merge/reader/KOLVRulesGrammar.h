// The grammar of rules files: reads the DOM that KOLVRulesFileParser made into rules and files
// each in one of the caller's two maps, telling each decision, where it is taken, to a report
// when it is given one. One object per load (or per step of the reader's own interface), used
// by one thread; it borrows the maps and the report, and filed rules belong to the maps' owner.
#ifndef KOLV_RULES_GRAMMAR_H
#define KOLV_RULES_GRAMMAR_H

#include <vector>

#include <xercesc/util/XercesDefs.hpp>

#include "KOLVAdvMerge.h"
#include "KOLVAdvMergeReader.h"
#include "KOLVAdvMergeSelection.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
XERCES_CPP_NAMESPACE_END

class KOLVRulesReport;

class KOLVRulesGrammar {
 public:
  // `report`: if non-null, it is told every decision; null composes nothing.
  KOLVRulesGrammar(KOLVAdvMergeRuleMap& s3dTypeMap, KOLVAdvMergeRuleMap& componentClassMap,
                   KOLVRulesReport* report)
      : s3dTypeMap_(s3dTypeMap), componentClassMap_(componentClassMap), report_(report) {}

  // Every MergeSet of the document: the number of rules made, filed or not.
  int Document(const xercesc::DOMDocument& document);

  // The steps; each returns -1 for missing structure, else a count of what it made.
  int DoMergeSet(const xercesc::DOMElement* mergeSet);
  int DoOneMerge(const xercesc::DOMElement* merge);
  int DoSelection(const xercesc::DOMElement* merge, KOLVAdvMerge* rule);
  int DoExclusion(const xercesc::DOMElement* merge, KOLVAdvMerge* rule);
  int MakeSelections(const xercesc::DOMElement* element,
                     std::vector<const KOLVAdvMergeSelection*>& selectors);
  int AddAttrSelector(const xercesc::DOMNodeList* attributes,
                      std::vector<const KOLVAdvMergeSelection*>& selectors, bool generic);
  int AddSpecialSelector(const xercesc::DOMElement* element,
                         std::vector<const KOLVAdvMergeSelection*>& selectors,
                         const char* attrName);

 private:
  KOLVAdvMergeRuleMap& s3dTypeMap_;
  KOLVAdvMergeRuleMap& componentClassMap_;
  KOLVRulesReport* report_;  // borrowed; null: nothing is reported or composed
};

#endif
