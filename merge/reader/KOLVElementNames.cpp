/*
 * Turns the parser's tag and attribute names into UTF-8 records filed under the name's pointer, so
 * a repeated name costs a pointer look-up and no string work. Elements and attributes have
 * separate tables, but both follow one path: find the pointer, and on a miss convert the text and
 * add it.
 */
#include "KOLVElementNames.h"

#include <utility>

#include <xercesc/util/XMLString.hpp>

#include "KOLVNearestName.h"
#include "KOLVRulesFileNames.h"
#include "KOLVUtf8Text.h"

namespace {

using Kind = KOLVElementNames::Kind;

// Both lists of a row must keep the same order and length, since they spell the same attributes
// twice.
const Kind kElements[] = {
    {"MergeSet", {}, {}},
    {"Merge", {}, {}},
    {"Operation", {"Action"}, {kolv_names::kAction}},
    {"Selection",
     {"S3DType", "ComponentClass"},
     {kolv_names::kS3DType, kolv_names::kComponentClass}},
    {"Exclusion",
     {"S3DType", "ComponentClass"},
     {kolv_names::kS3DType, kolv_names::kComponentClass}},
    {"ItemAttribute", {"Name", "Value"}, {kolv_names::kName, kolv_names::kValue}},
    {"GenericAttribute", {"Name", "Value"}, {kolv_names::kName, kolv_names::kValue}},
};

// The match is exact, case included: "merge" gives null. The result points into the static table,
// so a Name can keep it.
const Kind* KindNamed(const std::string& name) {
  for (const Kind& kind : kElements) {
    if (name == kind.name) {
      return &kind;
    }
  }
  return nullptr;
}

}  // namespace

// At most four bytes for each 16-bit unit.
std::string KOLVElementNames::Utf8(const XMLCh* text) {
  // Three units give 13 bytes: twelve for text, one for the terminator; the resize then cuts at
  // the first null.
  std::string utf8(4 * xercesc::XMLString::stringLen(text) + 1, '\0');
  KOLVUtf8Text::Encode(text, utf8.data(), utf8.size());
  utf8.resize(std::char_traits<char>::length(utf8.c_str()));
  return utf8;
}

// Each distinct name is converted, classified and matched against "MergeSet" once.
std::uint32_t KOLVElementNames::PlaceOf(const XMLCh* tag) {
  const std::uint32_t found = names_.Find(tag);
  if (found != KOLVPointerTable<XMLCh, Name>::kNone) {
    return found;
  }
  Name name;
  name.utf8 = Utf8(tag);
  name.opening = "<" + name.utf8;
  name.kind = KindNamed(name.utf8);
  name.nearMergeSet = KOLVNearestName(name.utf8, {"MergeSet"}) != nullptr;
  name.mergeSet = name.utf8 == "MergeSet";
  name.merge = name.utf8 == "Merge";
  name.selector = name.utf8 == "ItemAttribute" || name.utf8 == "GenericAttribute";
  name.nearestKind = KOLVNearestName(name.utf8, {"MergeSet", "Merge", "Operation", "Selection",
                                                 "Exclusion", "ItemAttribute", "GenericAttribute"});
  // A place stays valid as the table grows, whereas a reference may not.
  return names_.Add(tag, std::move(name));
}

// The reference holds only until another new attribute name is added, which may move the entries.
const std::string& KOLVElementNames::Attribute(const XMLCh* name) {
  const std::uint32_t found = attributes_.Find(name);
  return attributes_.At(found != KOLVPointerTable<XMLCh, std::string>::kNone
                            ? found
                            : attributes_.Add(name, Utf8(name)));
}
