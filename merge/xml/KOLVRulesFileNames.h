// The names of the rules file's elements and attributes as the DOM spells them (compared as
// written), and the DOM feature the parser is asked for by: XMLCh constants made at compile
// time (see KOLVXmlChText), shared by the parser, the grammar and the report. Constant data,
// safe from any thread.
#ifndef KOLV_RULES_FILE_NAMES_H
#define KOLV_RULES_FILE_NAMES_H

#include "KOLVXmlChText.h"

namespace kolv_names {

// Elements.
inline constexpr KOLVXmlChText kMergeSet("MergeSet");
inline constexpr KOLVXmlChText kMerge("Merge");
inline constexpr KOLVXmlChText kOperation("Operation");
inline constexpr KOLVXmlChText kSelection("Selection");
inline constexpr KOLVXmlChText kExclusion("Exclusion");
inline constexpr KOLVXmlChText kItemAttribute("ItemAttribute");
inline constexpr KOLVXmlChText kGenericAttribute("GenericAttribute");

// Attributes.
inline constexpr KOLVXmlChText kAction("Action");
inline constexpr KOLVXmlChText kS3DType("S3DType");
inline constexpr KOLVXmlChText kComponentClass("ComponentClass");
inline constexpr KOLVXmlChText kName("Name");
inline constexpr KOLVXmlChText kValue("Value");

// The DOM Level 3 Load and Save feature, whose implementation makes the parser.
inline constexpr KOLVXmlChText kLoadSaveFeature("LS");

}  // namespace kolv_names

#endif
