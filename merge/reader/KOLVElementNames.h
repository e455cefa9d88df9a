// The element and attribute names of one parsed rules file, each converted to UTF-8 and
// classified once: the document keeps one copy of each name, so a name is filed by that copy.
// One object per load, on the loading thread; it borrows the document's names, which outlive
// it, and a Name's reference holds until the next name is added.
#ifndef KOLV_ELEMENT_NAMES_H
#define KOLV_ELEMENT_NAMES_H

#include <cstdint>
#include <initializer_list>
#include <string>

#include <xercesc/dom/DOMElement.hpp>

#include "KOLVPointerTable.h"

class KOLVElementNames {
 public:
  // An element of the format and the attributes it has.
  struct Kind {
    const char* name;
    std::initializer_list<const char*> attributes;
    std::initializer_list<const XMLCh*> xmlAttributes;  // the same names, as the DOM spells them
  };

  // An element name as the reader's report uses it.
  struct Name {
    std::string utf8;
    std::string opening;         // "<" and the name, as a start tag opens
    const Kind* kind = nullptr;  // null: not an element of rules files
    bool nearMergeSet = false;   // a near miss of "MergeSet", or that name itself
    bool mergeSet = false;       // "MergeSet"
    bool merge = false;          // "Merge"
    bool selector = false;       // "ItemAttribute" or "GenericAttribute"
    // The element of rules files that the name is a near miss of (KOLVNearestName), or null.
    const char* nearestKind = nullptr;
  };

  // The place of the element name `tag`, filed when it is new.
  std::uint32_t PlaceOf(const XMLCh* tag);
  const Name& At(std::uint32_t place) const { return names_.At(place); }
  const Name& Of(const xercesc::DOMElement& element) { return At(PlaceOf(element.getTagName())); }
  // The attribute name `name` as UTF-8.
  const std::string& Attribute(const XMLCh* name);

  // XML text as UTF-8, whole.
  static std::string Utf8(const XMLCh* text);

 private:
  KOLVPointerTable<XMLCh, Name> names_;
  KOLVPointerTable<XMLCh, std::string> attributes_;
};

#endif
