// Read access to the DOM of a rules file: the walk that finds elements by tag name, and
// attribute values. Everything here reads a document that its parser owns and that outlives
// the call; one thread at a time, as for the document itself.
//
// Elements are found by this walk rather than by getElementsByTagName: Xerces' lists re-walk
// their subtree whenever their length is read, and every such call goes through a node-list
// cache of fixed size in the document, which made a load quadratic in the number of rules. The
// walk yields exactly what getElementsByTagName yields (every element below the one looked
// from, in document order, whose tag name equals the name), for the cost of one pass.
#ifndef KOLV_RULES_DOM_H
#define KOLV_RULES_DOM_H

#include <vector>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/util/XMLString.hpp>

namespace kolv_dom {

// Calls `visit` with every element below `root` whose tag name is `name`, in document order.
// Rules are made while the walk goes on, so that each Merge is read while its nodes are still
// in the cache.
template <typename Visit>
void ForEachElement(const xercesc::DOMNode* root, const XMLCh* name, Visit visit) {
  using xercesc::DOMNode;
  // The walk keeps the next siblings of the nodes it went down through on its own stack:
  // getParentNode costs a dynamic_cast in Xerces, and recursion would let a deeply nested file
  // exhaust the call stack.
  std::vector<DOMNode*> pending;
  for (DOMNode* node = root->getFirstChild(); node != nullptr;) {
    if (node->getNodeType() == DOMNode::ELEMENT_NODE &&
        xercesc::XMLString::equals(node->getNodeName(), name)) {
      visit(static_cast<xercesc::DOMElement*>(node));
    }
    DOMNode* next = node->getNextSibling();
    if (DOMNode* child = node->getFirstChild()) {
      if (next != nullptr) {
        pending.push_back(next);
      }
      next = child;
    } else if (next == nullptr && !pending.empty()) {
      next = pending.back();
      pending.pop_back();
    }
    node = next;
  }
}

// The elements below `root` whose tag name is `name`, in document order, as a node list.
class ElementList : public xercesc::DOMNodeList {
 public:
  ElementList(const xercesc::DOMNode* root, const XMLCh* name);
  xercesc::DOMNode* item(XMLSize_t index) const override;
  XMLSize_t getLength() const override;
  const xercesc::DOMElement* Element(XMLSize_t index) const { return elements_[index]; }

 private:
  std::vector<xercesc::DOMElement*> elements_;
};

// The one element named `name` below `root`; null when there are none or several.
const xercesc::DOMElement* SoleElement(const xercesc::DOMElement* root, const XMLCh* name);

// The value of the attribute `name` of `element`, as getAttribute answers it (empty text when
// the attribute is absent), valid while the document lives. Throws std::bad_alloc, never a
// parser exception, when a value made of several nodes cannot be joined.
const XMLCh* AttributeValue(const xercesc::DOMElement* element, const XMLCh* name);

}  // namespace kolv_dom

#endif
