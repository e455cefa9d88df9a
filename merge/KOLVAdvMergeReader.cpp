// The rules-file reader.
//
// Elements are found by the reader's own walk of the DOM rather than by getElementsByTagName:
// Xerces' lists re-walk their subtree whenever their length is read, and every such call goes
// through a node-list cache of fixed size in the document, which made a load quadratic in the
// number of rules. The walk yields exactly what getElementsByTagName yields (every element
// below the one looked from, in document order, whose tag name equals the name), for the cost
// of one pass over the subtree.
//
// Attribute values become UTF-8 here, never through the locale's code page: the text is taken
// as UTF-8 to make a KOLVString, so a code page other than UTF-8 would corrupt every value
// beyond ASCII.
#include "KOLVAdvMergeReader.h"

#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>

#include "KOLVRulesFileParser.h"
#include "KOLVWarningEvent.h"

using xercesc::DOMElement;
using xercesc::DOMNode;
using xercesc::DOMNodeList;
using xercesc::XMLString;

namespace {

static_assert(sizeof(XMLCh) == sizeof(char16_t), "names below are UTF-16 literals");

using SelectorList = std::vector<const KOLVAdvMergeSelection*>;

// Buffers of the conversions: 127 bytes of text and the terminator, and the path's 255.
constexpr std::size_t kTextBuffer = 128;
constexpr std::size_t kPathBytes = 255;

// A heap group of selectors that deletes its selectors with itself, until released.
struct DeleteSelectors {
  void operator()(SelectorList* list) const {
    for (const KOLVAdvMergeSelection* selector : *list) {
      delete selector;
    }
    delete list;
  }
};
using OwnedSelectors = std::unique_ptr<SelectorList, DeleteSelectors>;

// Writes `text` (UTF-16; null reads as empty) as zero-terminated UTF-8 into `buffer` of `size`
// bytes, whole characters only. Returns false when it did not fit whole; the buffer then
// holds the characters that did. An unpaired surrogate becomes U+FFFD.
bool EncodeUTF8(const XMLCh* text, char* buffer, std::size_t size) {
  std::size_t used = 0;
  for (const XMLCh* p = text ? text : u""; *p != 0; ++p) {
    char32_t c = *p;
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (*++p - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    const std::size_t length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (used + length >= size) {
      buffer[used] = '\0';
      return false;
    }
    if (length == 1) {
      buffer[used++] = static_cast<char>(c);
      continue;
    }
    static const unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    for (std::size_t i = length; i-- > 1;) {
      buffer[used + i] = static_cast<char>(0x80 | (c & 0x3F));
      c >>= 6;
    }
    buffer[used] = static_cast<char>(kLead[length] | c);
    used += length;
  }
  buffer[used] = '\0';
  return true;
}

// An attribute value as UTF-8 of at most 127 bytes. A longer value is refused whole and
// reads as empty, never cut: two long values that share their first 127 bytes must not
// become one key.
class ValueText {
 public:
  explicit ValueText(const XMLCh* value) {
    if (!EncodeUTF8(value, bytes_, sizeof bytes_)) {
      bytes_[0] = '\0';
    }
  }
  bool IsEmpty() const { return bytes_[0] == '\0'; }
  KOLVString ToString() const { return KOLVString(bytes_, "UTF-8"); }

 private:
  char bytes_[kTextBuffer];
};

// Writes a parser report to standard output: the message (at most 127 bytes of it) between
// the fixed opening line and a line end.
void ReportParserMessage(const XMLCh* message, const std::string& location = std::string()) {
  char text[kTextBuffer];
  EncodeUTF8(message, text, sizeof text);
  std::cout << "Exception message is: \n";
  std::cout << text << location;
  std::cout << "\n";
}

void ReportFatalError(const KOLVRulesFileParser::FatalError& error) {
  ReportParserMessage(error.message.c_str(), " at line " + std::to_string(error.line) +
                                                 ", column " + std::to_string(error.column));
}

// Calls `visit` with every element below `root` whose tag name is `name`, in document order:
// what getElementsByTagName lists, at the cost of one walk. Rules are made while the walk
// goes on, so that each Merge is read while its nodes are still in the cache.
template <typename Visit>
void ForEachElement(const DOMNode* root, const XMLCh* name, Visit visit) {
  // The walk keeps the next siblings of the nodes it went down through on its own stack:
  // getParentNode costs a dynamic_cast in Xerces, and recursion would let a deeply nested file
  // exhaust the call stack.
  std::vector<DOMNode*> pending;
  for (DOMNode* node = root->getFirstChild(); node != nullptr;) {
    if (node->getNodeType() == DOMNode::ELEMENT_NODE &&
        XMLString::equals(node->getNodeName(), name)) {
      visit(static_cast<DOMElement*>(node));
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
class ElementList : public DOMNodeList {
 public:
  ElementList(const DOMNode* root, const XMLCh* name) {
    ForEachElement(root, name, [this](DOMElement* element) { elements_.push_back(element); });
  }
  DOMNode* item(XMLSize_t index) const override {
    return index < elements_.size() ? elements_[index] : nullptr;
  }
  XMLSize_t getLength() const override { return elements_.size(); }
  const DOMElement* Element(XMLSize_t index) const { return elements_[index]; }

 private:
  std::vector<DOMElement*> elements_;
};

// The value of the attribute `name` of `element`, as getAttribute answers it (empty text when
// the attribute is absent). The parser gives every attribute one text node; its text is read
// directly, because getAttribute reaches it through a dynamic_cast, which took a third of the
// time spent reading the rules.
const XMLCh* AttributeValue(const DOMElement* element, const XMLCh* name) {
  const xercesc::DOMAttr* attribute = element->getAttributeNode(name);
  if (attribute == nullptr) {
    return u"";
  }
  const DOMNode* text = attribute->getFirstChild();
  if (text != nullptr && text->getNextSibling() == nullptr &&
      text->getNodeType() == DOMNode::TEXT_NODE) {
    return text->getNodeValue();
  }
  return attribute->getValue();
}

// The one element named `name` below `root`; null when there are none or several.
const DOMElement* SoleElement(const DOMElement* root, const XMLCh* name) {
  const ElementList list(root, name);
  return list.getLength() == 1 ? list.Element(0) : nullptr;
}

// The operation an Action text names; OP_NONE for any other text.
KOLVAdvMerge::operation_t OperationNamed(const XMLCh* action) {
  static const struct {
    const XMLCh* word;
    KOLVAdvMerge::operation_t operation;
  } kWords[] = {
      {u"collapse", KOLVAdvMerge::OP_COLLAPSE}, {u"Collapse", KOLVAdvMerge::OP_COLLAPSE},
      {u"discard", KOLVAdvMerge::OP_DISCARD},   {u"Discard", KOLVAdvMerge::OP_DISCARD},
      {u"merge", KOLVAdvMerge::OP_MERGE},       {u"Merge", KOLVAdvMerge::OP_MERGE},
  };
  for (const auto& entry : kWords) {
    if (XMLString::equals(action, entry.word)) {
      return entry.operation;
    }
  }
  return KOLVAdvMerge::OP_NONE;
}

// An attribute name (ASCII, at most 127 characters) as XML text.
void WidenAscii(const char* ascii, XMLCh (&text)[kTextBuffer]) {
  std::size_t i = 0;
  for (; ascii[i] != '\0' && i + 1 < kTextBuffer; ++i) {
    text[i] = static_cast<unsigned char>(ascii[i]);
  }
  text[i] = 0;
}

void AppendSelector(SelectorList& selectors, const KOLVString& name, const KOLVString& value,
                    KOLVAdvMergeSelection::attrType_t type) {
  auto selector = std::make_unique<KOLVAdvMergeSelection>(name, value, type);
  selectors.push_back(selector.get());
  selector.release();
}

}  // namespace

KOLVAdvMergeReader::KOLVAdvMergeReader(KOLVAdvMergeRuleMap& s3dTypeMap,
                                       KOLVAdvMergeRuleMap& componentClassMap)
    : parser(nullptr), s3dTypeMap(s3dTypeMap), componentClassMap(componentClassMap) {}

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
  if (parser != nullptr) {
    return -1;
  }
  xercesc::DOMImplementation* implementation =
      xercesc::DOMImplementationRegistry::getDOMImplementation(u"LS");
  if (implementation == nullptr) {
    return 1;
  }
  KOLVRulesFileParser rulesParser(*implementation);
  parser = rulesParser.Get();

  // A path that does not fit must not be opened cut short: it could name another file. One
  // byte more than the limit tells a host string that cuts from one that refuses.
  char utf8Path[kPathBytes + 2];
  if (path.GetPath().convertToUTF8(utf8Path, sizeof utf8Path).Failed() ||
      std::strlen(utf8Path) > kPathBytes) {
    return -1;
  }

  const xercesc::DOMDocument* document = nullptr;
  try {
    document = rulesParser.Parse(utf8Path);
  } catch (const xercesc::XMLException& e) {
    ReportParserMessage(e.getMessage());
    return -1;
  } catch (const xercesc::DOMException& e) {
    ReportParserMessage(e.getMessage());
    return -1;
  } catch (const xercesc::OutOfMemoryException& e) {
    ReportParserMessage(e.getMessage());
    return -1;
  } catch (...) {
    std::cout << "Unexpected Exception \n";
    return -1;
  }
  if (const KOLVRulesFileParser::FatalError* error = rulesParser.GetFatalError()) {
    ReportFatalError(*error);
    return -1;
  }
  if (document == nullptr) {
    return -1;
  }

  int total = 0;
  ForEachElement(document, u"MergeSet",
                 [&](const DOMElement* mergeSet) { total += DoMergeSet(mergeSet); });
  return total;
}

int KOLVAdvMergeReader::DoMergeSet(const DOMElement* mergeSet) {
  if (mergeSet == nullptr) {
    return 0;
  }
  int total = 0;
  ForEachElement(mergeSet, u"Merge", [&](const DOMElement* merge) {
    const int made = DoOneMerge(merge);
    if (made > 0) {
      total += made;
    }
  });
  return total;
}

int KOLVAdvMergeReader::DoOneMerge(const DOMElement* merge) {
  if (merge == nullptr) {
    return -1;
  }
  const DOMElement* operation = SoleElement(merge, u"Operation");
  if (operation == nullptr) {
    return -1;
  }
  const KOLVAdvMerge::operation_t op = OperationNamed(AttributeValue(operation, u"Action"));
  if (op == KOLVAdvMerge::OP_NONE) {
    return 0;
  }

  // Owned here until a map takes it, so that nothing leaks when an allocation fails.
  auto rule = std::make_unique<KOLVAdvMerge>(op);
  if (DoSelection(merge, rule.get()) <= 0) {
    return 0;
  }
  if (op == KOLVAdvMerge::OP_MERGE) {
    DoExclusion(merge, rule.get());
  }

  static const KOLVString kS3DType(L"S3DType");
  static const KOLVString kComponentClass(L"ComponentClass");
  const KOLVAdvMergeSelection* first = rule->GetSelectors().front();
  const KOLVString name = first->GetAttrName();
  const KOLVString value = first->GetAttrValue();
  if (name == kS3DType) {
    if (s3dTypeMap.try_emplace(value, rule.get()).second) {
      rule.release();
    } else {
      KOLVWarningEvent::Fire("This s3DType is already given previously. It is not added.");
    }
  } else if (name == kComponentClass) {
    if (componentClassMap.try_emplace(value, rule.get()).second) {
      rule.release();
    } else {
      KOLVWarningEvent::Fire("This ComponentClass is already given previously. It is not added.");
    }
  }
  return 1;  // a rule that was not filed is destroyed here
}

int KOLVAdvMergeReader::DoSelection(const DOMElement* merge, KOLVAdvMerge* rule) {
  if (merge == nullptr || rule == nullptr) {
    return -1;
  }
  const DOMElement* selection = SoleElement(merge, u"Selection");
  if (selection == nullptr) {
    return -1;
  }
  OwnedSelectors made(new SelectorList);
  int handed = 0;
  if (MakeSelections(selection, *made) > 0) {
    for (const KOLVAdvMergeSelection*& selector : *made) {
      if (selector != nullptr && rule->AddSelector(selector)) {
        selector = nullptr;  // the rule's now
        ++handed;
      }
    }
  }
  return handed;
}

int KOLVAdvMergeReader::DoExclusion(const DOMElement* merge, KOLVAdvMerge* rule) {
  if (merge == nullptr || rule == nullptr) {
    return -1;
  }
  const ElementList exclusions(merge, u"Exclusion");
  int handed = 0;
  for (XMLSize_t i = 0, length = exclusions.getLength(); i < length; ++i) {
    OwnedSelectors group(new SelectorList);
    if (MakeSelections(exclusions.Element(i), *group) > 0 && !group->empty() &&
        rule->AddExclusion(group.get())) {
      group.release();
      ++handed;
    }
  }
  return handed;
}

int KOLVAdvMergeReader::MakeSelections(const DOMElement* element, SelectorList& selectors) {
  if (element == nullptr) {
    return 0;
  }
  const ElementList items(element, u"ItemAttribute");
  int total = AddAttrSelector(&items, selectors, false);
  const ElementList generics(element, u"GenericAttribute");
  total += AddAttrSelector(&generics, selectors, true);
  total += AddSpecialSelector(element, selectors, "S3DType");
  total += AddSpecialSelector(element, selectors, "ComponentClass");
  return total;
}

int KOLVAdvMergeReader::AddAttrSelector(const DOMNodeList* attributes, SelectorList& selectors,
                                        bool generic) {
  if (attributes == nullptr) {
    return 0;
  }
  const KOLVAdvMergeSelection::attrType_t type =
      generic ? KOLVAdvMergeSelection::ATTR_GENERIC : KOLVAdvMergeSelection::ATTR_ITEM;
  int appended = 0;
  for (XMLSize_t i = 0, length = attributes->getLength(); i < length; ++i) {
    const DOMNode* node = attributes->item(i);
    if (node == nullptr || node->getNodeType() != DOMNode::ELEMENT_NODE) {
      continue;
    }
    // Xerces answers an absent attribute with empty text, so a missing Name or Value gives an
    // empty name or value.
    const auto* element = static_cast<const DOMElement*>(node);
    AppendSelector(selectors, ValueText(AttributeValue(element, u"Name")).ToString(),
                   ValueText(AttributeValue(element, u"Value")).ToString(), type);
    ++appended;
  }
  return appended;
}

int KOLVAdvMergeReader::AddSpecialSelector(const DOMElement* element, SelectorList& selectors,
                                           const char* attrName) {
  XMLCh name[kTextBuffer];
  WidenAscii(attrName, name);
  const ValueText value(AttributeValue(element, name));
  if (value.IsEmpty()) {
    return 0;
  }
  AppendSelector(selectors, KOLVString(attrName, "UTF-8"), value.ToString(),
                 KOLVAdvMergeSelection::ATTR_SPECIAL);
  return 1;
}
