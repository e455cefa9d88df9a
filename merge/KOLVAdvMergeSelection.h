// One selector of an advanced merge rule: the attribute a plant item is tested on, the value it
// must have, and the kind of attribute. A value type holding its two strings by value; copies
// are independent. Not synchronised: one object may be read from several threads at once.
#ifndef KOLV_ADV_MERGE_SELECTION_H
#define KOLV_ADV_MERGE_SELECTION_H

#include <cstdint>

#include "KOLVString.h"
#include "KOLVXMpLantUtilsExport.h"

class KOLVXMPLANTUTILS_EXPORT KOLVAdvMergeSelection {
 public:
  enum attrType_t : std::int32_t {
    ATTR_SPECIAL = 0,  // an S3DType or ComponentClass attribute of a Selection or Exclusion
    ATTR_ITEM = 1,     // an ItemAttribute element
    ATTR_GENERIC = 2,  // a GenericAttribute element
  };

  KOLVAdvMergeSelection(const KOLVString& name, const KOLVString& value, attrType_t type);
  KOLVAdvMergeSelection(const KOLVAdvMergeSelection& other);
  KOLVAdvMergeSelection& operator=(const KOLVAdvMergeSelection& other);
  virtual ~KOLVAdvMergeSelection();

  // Copies of the attribute's name and of the value it must have.
  KOLVString GetAttrName() const;
  KOLVString GetAttrValue() const;

 private:
  KOLVString attrName;
  KOLVString attrValue;
  attrType_t attrType;  // set on construction; no accessor, copies carry it
};

#endif
