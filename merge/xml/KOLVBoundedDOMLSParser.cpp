// The rules-file DOM parser. Bounds are checked before the base parser builds what passes
// them: an element's attributes are counted before Xerces puts them into the element's map,
// where an element with 400,000 of them took half a minute.
//
// The parser's line and column come from the scanner's locator, and so from the internal
// header of XMLScanner: Xerces hands a Locator to SAX handlers (setDocumentLocator) and gives
// a DOMLocator with each error, but a DOM parser's document handlers have no public way to
// it. AbstractDOMParser::getScanner(), which derived parsers are given, returns the scanner
// as that internal class; its getLocator() has been there through every Xerces-C++ 3.
#include "KOLVBoundedDOMLSParser.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/framework/XMLAttr.hpp>
#include <xercesc/framework/XMLElementDecl.hpp>
#include <xercesc/framework/XMLEntityDecl.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/util/XMLString.hpp>

#include "KOLVRulesFileNames.h"
#include "KOLVStartTagCount.h"

using Bound = KOLVRulesFileLimits::Bound;

namespace {

bool IsMergeSet(const xercesc::XMLElementDecl& decl) {
  return xercesc::XMLString::equals(decl.getFullName(), kolv_names::kMergeSet);
}

}  // namespace

KOLVBoundedDOMLSParser::KOLVBoundedDOMLSParser(xercesc::MemoryManager* memory,
                                               const KOLVEncodingCheck& source)
    : xercesc::DOMLSParserImpl(nullptr, memory, nullptr), source_(source) {}

void KOLVBoundedDOMLSParser::startElement(const xercesc::XMLElementDecl& elemDecl,
                                          const unsigned int urlId, const XMLCh* const elemPrefix,
                                          const xercesc::RefVectorOf<xercesc::XMLAttr>& attrList,
                                          const XMLSize_t attrCount, const bool isEmpty,
                                          const bool isRoot) {
  Enforce(Bound::kAttributesPerElement, attrCount);
  // Entity references in the values have been expanded by now: their text is what the values
  // hold beyond what the start tags write (in the file, checked as it was read, or in the text
  // of the entities referenced). Defaults from the DOCTYPE are no tag's and are not counted.
  for (XMLSize_t i = 0; i < attrCount; ++i) {
    const xercesc::XMLAttr* attribute = attrList.elementAt(i);
    if (attribute->getSpecified()) {
      valueText_ += xercesc::XMLString::stringLen(attribute->getValue());
    }
  }
  EnforceEntityText();
  Enforce(Bound::kElements, ++elements_);
  Enforce(Bound::kNestingDepth, ++depth_);
  if (IsMergeSet(elemDecl)) {
    Enforce(Bound::kMergeSetNesting, ++mergeSets_);
  }
  // The base calls endElement at once for an empty element, which closes the counts again.
  DOMLSParserImpl::startElement(elemDecl, urlId, elemPrefix, attrList, attrCount, isEmpty, isRoot);
  const xercesc::DOMNode* element = getCurrentNode();
  Enforce(Bound::kDistinctNames, names_.Add(element->getNodeName()));
  const xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
  for (XMLSize_t i = 0, n = attributes ? attributes->getLength() : 0; i < n; ++i) {
    Enforce(Bound::kDistinctNames, names_.Add(attributes->item(i)->getNodeName()));
  }
}

void KOLVBoundedDOMLSParser::endElement(const xercesc::XMLElementDecl& elemDecl,
                                        const unsigned int urlId, const bool isRoot,
                                        const XMLCh* const elemPrefix) {
  --depth_;
  if (IsMergeSet(elemDecl)) {
    --mergeSets_;
  }
  DOMLSParserImpl::endElement(elemDecl, urlId, isRoot, elemPrefix);
}

// Text, comments and processing instructions: no rule reads them, so none is built.
void KOLVBoundedDOMLSParser::docCharacters(const XMLCh* const, const XMLSize_t, const bool) {}
void KOLVBoundedDOMLSParser::docComment(const XMLCh* const) {}
void KOLVBoundedDOMLSParser::docPI(const XMLCh* const, const XMLCh* const) {}
void KOLVBoundedDOMLSParser::ignorableWhitespace(const XMLCh* const, const XMLSize_t, const bool) {}

// Called before the scanner reads the entity's text, so that a file that would make it read
// gigabytes is refused before the first of them.
void KOLVBoundedDOMLSParser::startEntityReference(const xercesc::XMLEntityDecl& entDecl) {
  entityText_ += entDecl.getValueLen();
  EnforceEntityText();
  // The attribute values that the entity's start tags write are counted with the entity's
  // text, not again as text that references made in them.
  KOLVStartTagCount tags;
  const XMLCh* value = entDecl.getValue();
  for (XMLSize_t i = 0, n = value != nullptr ? entDecl.getValueLen() : 0; i < n; ++i) {
    tags.Take(value[i]);
  }
  entityValueText_ += tags.ValueText();
  DOMLSParserImpl::startEntityReference(entDecl);
}

void KOLVBoundedDOMLSParser::attDef(const xercesc::DTDElementDecl& elemDecl,
                                    const xercesc::DTDAttDef& attDef, const bool ignoring) {
  CountDeclaration();
  DOMLSParserImpl::attDef(elemDecl, attDef, ignoring);
}

void KOLVBoundedDOMLSParser::doctypeComment(const XMLCh* const comment) {
  CountDeclaration();
  DOMLSParserImpl::doctypeComment(comment);
}

void KOLVBoundedDOMLSParser::doctypePI(const XMLCh* const target, const XMLCh* const data) {
  CountDeclaration();
  DOMLSParserImpl::doctypePI(target, data);
}

void KOLVBoundedDOMLSParser::elementDecl(const xercesc::DTDElementDecl& decl,
                                         const bool isIgnored) {
  CountDeclaration();
  DOMLSParserImpl::elementDecl(decl, isIgnored);
}

void KOLVBoundedDOMLSParser::entityDecl(const xercesc::DTDEntityDecl& entityDecl,
                                        const bool isPEDecl, const bool isIgnored) {
  CountDeclaration();
  // A start tag lies whole in one entity, so each general entity's value is counted on its
  // own, before any reference can make the parser gather its attributes (a parameter entity
  // makes no element).
  KOLVStartTagCount tags;
  const XMLCh* value = isPEDecl ? nullptr : entityDecl.getValue();
  for (XMLSize_t i = 0, n = value != nullptr ? entityDecl.getValueLen() : 0; i < n; ++i) {
    if (!tags.Take(value[i])) {
      Refuse(Bound::kAttributesPerElement);
    }
  }
  DOMLSParserImpl::entityDecl(entityDecl, isPEDecl, isIgnored);
}

void KOLVBoundedDOMLSParser::notationDecl(const xercesc::XMLNotationDecl& notDecl,
                                          const bool isIgnored) {
  CountDeclaration();
  DOMLSParserImpl::notationDecl(notDecl, isIgnored);
}

void KOLVBoundedDOMLSParser::EnforceEntityText() const {
  // The source may have counted start tags that the parser has not reached yet: their values
  // come later, so the text may seem smaller for a while, never larger.
  const std::uint64_t written = source_.AttributeText() + entityValueText_;
  Enforce(Bound::kEntityText, entityText_ + (valueText_ > written ? valueText_ - written : 0));
}

void KOLVBoundedDOMLSParser::Enforce(KOLVRulesFileLimits::Bound bound, std::uint64_t count) const {
  if (count > KOLVRulesFileLimits::Limit(bound)) {
    Refuse(bound);
  }
}

KOLVBoundedDOMLSParser::Position KOLVBoundedDOMLSParser::Where() const {
  const xercesc::Locator* where = getScanner()->getLocator();
  return where != nullptr ? Position{where->getLineNumber(), where->getColumnNumber()}
                          : Position{0, 0};
}

void KOLVBoundedDOMLSParser::Refuse(KOLVRulesFileLimits::Bound bound) const {
  const Position where = Where();
  throw BoundPassed{bound, where.line, where.column};
}

std::uint64_t KOLVBoundedDOMLSParser::NameSet::Add(const XMLCh* name) {
  std::size_t slot = static_cast<std::size_t>(
      (reinterpret_cast<std::uintptr_t>(name) >> 3) * std::uint64_t{0x9E3779B97F4A7C15} >> 53);
  static_assert(kSlots == std::size_t{1} << 11, "the hash gives 11 bits");
  while (slots_[slot] != nullptr && slots_[slot] != name) {
    slot = (slot + 1) % kSlots;
  }
  if (slots_[slot] == nullptr) {
    slots_[slot] = name;
    ++size_;
  }
  return size_;
}
