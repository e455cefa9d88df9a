/*
 * Holds one selector's name, value and kind and gives the two strings out by value; it does no
 * matching itself.
 */
#include "KOLVAdvMergeSelection.h"

KOLVAdvMergeSelection::KOLVAdvMergeSelection(const KOLVString& name, const KOLVString& value,
                                             attrType_t type)
    : attrName(name), attrValue(value), attrType(type) {}

KOLVAdvMergeSelection::KOLVAdvMergeSelection(const KOLVAdvMergeSelection& other) = default;

KOLVAdvMergeSelection& KOLVAdvMergeSelection::operator=(const KOLVAdvMergeSelection& other) =
    default;

KOLVAdvMergeSelection::~KOLVAdvMergeSelection() = default;

// The returned string is the caller's own, so it stays usable after the rule deletes this
// selector.
KOLVString KOLVAdvMergeSelection::GetAttrName() const {
  return attrName;
}

KOLVString KOLVAdvMergeSelection::GetAttrValue() const {
  return attrValue;
}
