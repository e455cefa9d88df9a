#include "KOLVRulesDom.h"

#include <new>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace kolv_dom {

using xercesc::DOMNode;

ElementList::ElementList(const DOMNode* root, const XMLCh* name) {
  ForEachElement(root, name,
                 [this](xercesc::DOMElement* element) { elements_.push_back(element); });
}

DOMNode* ElementList::item(XMLSize_t index) const {
  return index < elements_.size() ? elements_[index] : nullptr;
}

XMLSize_t ElementList::getLength() const {
  return elements_.size();
}

const xercesc::DOMElement* SoleElement(const xercesc::DOMElement* root, const XMLCh* name) {
  const ElementList list(root, name);
  return list.getLength() == 1 ? list.Element(0) : nullptr;
}

const XMLCh* AttributeValue(const xercesc::DOMElement* element, const XMLCh* name) {
  const xercesc::DOMAttr* attribute = element->getAttributeNode(name);
  if (attribute == nullptr) {
    return xercesc::XMLUni::fgZeroLenString;
  }
  // The parser gives an attribute one text node unless an entity reference made more; that
  // text is read directly, because getAttribute reaches it through a dynamic_cast, which took
  // a third of the time spent reading the rules.
  const DOMNode* text = attribute->getFirstChild();
  if (text != nullptr && text->getNextSibling() == nullptr &&
      text->getNodeType() == DOMNode::TEXT_NODE) {
    return text->getNodeValue();
  }
  // Joining several nodes allocates from the document's memory, whose failure is the
  // parser's exception type; to the rules being built it is an allocation failure like any.
  try {
    return attribute->getValue();
  } catch (const xercesc::OutOfMemoryException&) {
    throw std::bad_alloc();
  }
}

}  // namespace kolv_dom
