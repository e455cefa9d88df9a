// The rules-file reader's reports. Only a load given a reporter makes one, so nothing here runs
// for a host: the extra walks, the copy of the bytes read and every text are paid for by the
// checker alone.
#include "KOLVRulesReport.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/util/XMLString.hpp>

#include "KOLVFindingKind.h"
#include "KOLVNearestName.h"
#include "KOLVRulesDom.h"
#include "KOLVTextPieces.h"
#include "KOLVUtf8Text.h"

using xercesc::DOMElement;
using xercesc::DOMNode;
using Kind = KOLVFindingKind;

namespace {

// The elements of the format and the attributes each of them has.
struct ElementKind {
  const char* name;
  std::initializer_list<const char*> attributes;
};
const ElementKind kElements[] = {
    {"MergeSet", {}},
    {"Merge", {}},
    {"Operation", {"Action"}},
    {"Selection", {"S3DType", "ComponentClass"}},
    {"Exclusion", {"S3DType", "ComponentClass"}},
    {"ItemAttribute", {"Name", "Value"}},
    {"GenericAttribute", {"Name", "Value"}},
};

const ElementKind* KindNamed(const std::string& name) {
  for (const ElementKind& kind : kElements) {
    if (name == kind.name) {
      return &kind;
    }
  }
  return nullptr;
}

// XML text as UTF-8, whole: at most four bytes for each 16-bit unit.
std::string Utf8(const XMLCh* text) {
  std::string utf8(4 * xercesc::XMLString::stringLen(text) + 1, '\0');
  KOLVUtf8Text::Encode(text, utf8.data(), utf8.size());
  utf8.resize(std::char_traits<char>::length(utf8.c_str()));
  return utf8;
}

std::string NameOf(const DOMElement& element) {
  return Utf8(element.getTagName());
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

bool HasMergeSetAbove(const DOMNode& node) {
  for (const DOMNode* parent = node.getParentNode(); parent != nullptr;
       parent = parent->getParentNode()) {
    if (parent->getNodeType() == DOMNode::ELEMENT_NODE &&
        NameOf(static_cast<const DOMElement&>(*parent)) == "MergeSet") {
      return true;
    }
  }
  return false;
}

// The element after `node` in document order within the subtree at `root`, or null.
const DOMNode* NextInTree(const DOMNode* node, const DOMNode* root) {
  if (node->getFirstChild() != nullptr) {
    return node->getFirstChild();
  }
  for (; node != root; node = node->getParentNode()) {
    if (node->getNextSibling() != nullptr) {
      return node->getNextSibling();
    }
  }
  return nullptr;
}

// The elements of the subtree at `root`, itself first, in document order: one walk, each node
// visited once.
std::vector<const DOMElement*> ElementsFrom(const DOMElement& root) {
  std::vector<const DOMElement*> elements;
  for (const DOMNode* node = &root; node != nullptr; node = NextInTree(node, &root)) {
    if (node->getNodeType() == DOMNode::ELEMENT_NODE) {
      elements.push_back(static_cast<const DOMElement*>(node));
    }
  }
  return elements;
}

// Whether a byte starts a UTF-8 character (is no continuation byte).
bool StartsCharacter(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

// The characters that start in bytes [from, to) of a UTF-8 line.
unsigned long CharactersIn(std::string_view line, std::size_t from, std::size_t to) {
  unsigned long count = 0;
  for (std::size_t i = from; i < to && i < line.size(); ++i) {
    count += StartsCharacter(line[i]) ? 1 : 0;
  }
  return count;
}

const char* MapName(KOLVRulesReport::Map map) {
  return map == KOLVRulesReport::Map::kS3DType ? "S3DType" : "ComponentClass";
}

}  // namespace

KOLVRulesReport::KOLVRulesReport(KOLVAdvMergeObserver& observer, std::string path)
    : observer_(observer), path_(std::move(path)) {}

// The bytes as the parser reads them, kept with where each line starts (lines end at LF).
void KOLVRulesReport::BytesRead(const unsigned char* bytes, std::size_t size) {
  if (!eightBit_) {
    return;
  }
  if (std::memchr(bytes, '\0', size) != nullptr) {
    // Not 8-bit text: the parser's own positions are used as they are.
    eightBit_ = false;
    text_.clear();
    lineStarts_.clear();
    return;
  }
  const std::size_t from = text_.size();
  text_.append(reinterpret_cast<const char*>(bytes), size);
  for (std::size_t i = from; i < text_.size(); ++i) {
    if (text_[i] == '\n') {
      lineStarts_.push_back(i + 1);
    }
  }
}

// Line `line` (from 1) of the bytes read so far, without its line end (LF, or CR LF).
std::string_view KOLVRulesReport::Line(unsigned long line) const {
  const std::size_t start = lineStarts_[line - 1];
  std::size_t end = line < lineStarts_.size() ? lineStarts_[line] - 1 : text_.size();
  if (end > start && text_[end - 1] == '\r') {
    --end;
  }
  return std::string_view(text_).substr(start, end - start);
}

// The lines read so far; a last line left empty by the final LF is none.
unsigned long KOLVRulesReport::LineCount() const {
  const bool emptyLast = !lineStarts_.empty() && lineStarts_.back() == text_.size();
  return static_cast<unsigned long>(lineStarts_.size() - (emptyLast ? 1 : 0));
}

// The byte of line `line` where character `column` (from 1) starts, or the line's end, with
// the characters before it in `before`. Elements come in the order of the file, so the count
// goes on from where the last one ended when that was on the same line: a file written on one
// line is walked once, not once per element.
std::size_t KOLVRulesReport::ByteOfColumn(unsigned long line, std::string_view text,
                                          unsigned long column, unsigned long& before) {
  std::size_t i = 0;
  before = 0;
  if (cursor_.line == line && cursor_.before < column && cursor_.byte <= text.size()) {
    i = cursor_.byte;
    before = cursor_.before;
  }
  for (; i < text.size(); ++i) {
    if (StartsCharacter(text[i])) {
      if (before + 1 == column) {
        break;
      }
      ++before;
    }
  }
  cursor_ = {line, i, before};
  return i;
}

// The parser tells where a start tag ends; a report points at its "<", found by looking back
// from there for the element's name.
void KOLVRulesReport::ElementMade(const DOMElement& element, XMLFileLoc line, XMLFileLoc column) {
  Position where{static_cast<unsigned long>(line), static_cast<unsigned long>(column)};
  const std::string opening = "<" + NameOf(element);
  for (unsigned long l = where.line; l >= 1 && l <= LineCount(); --l) {
    const std::string_view text = Line(l);
    unsigned long before = 0;  // characters before `end`, on the parser's line
    const std::size_t end =
        l == where.line ? ByteOfColumn(l, text, where.column, before) : text.size();
    const std::size_t at = text.rfind(opening, end);
    if (at != std::string_view::npos) {
      where = {l, l == where.line ? before - CharactersIn(text, at, end) + 1
                                  : CharactersIn(text, 0, at) + 1};
      break;
    }
  }
  positions_[&element] = where;
}

KOLVRulesReport::Position KOLVRulesReport::Where(const DOMElement& element) const {
  const auto found = positions_.find(&element);
  return found != positions_.end() ? found->second : Position{};
}

void KOLVRulesReport::Tell(KOLVAdvMergeFinding finding, Position where, std::string message) {
  finding.file = path_;
  finding.line = where.line;
  finding.column = where.column;
  finding.message = std::move(message);
  observer_.Report(finding);
}

void KOLVRulesReport::Warn(Kind kind, const DOMElement& element, std::string message) {
  Tell(KOLVFindingOf(kind), Where(element), std::move(message));
}

void KOLVRulesReport::Note(const DOMElement& element, std::string message) {
  Tell(KOLVAdvMergeFinding{}, Where(element), std::move(message));
}

void KOLVRulesReport::PathTooLong(std::size_t bytes) {
  Tell(KOLVFindingOf(Kind::kPathTooLong), {},
       "the path takes " + std::to_string(bytes) +
           " bytes in UTF-8, more than 255: the file is not opened");
}

void KOLVRulesReport::Refused(const KOLVRulesFileParser::Failure& failure) {
  using Kind = KOLVRulesFileParser::Failure::Kind;
  if (failure.unopened) {
    Tell(KOLVFindingOf(KOLVFindingKind::kNotReadable), {}, "cannot be opened");
    return;
  }
  std::string message = "the file is refused";
  if (failure.kind == Kind::kMessage) {
    message += ": " + std::string(failure.message.Get());
  } else if (failure.kind == Kind::kUnexpected) {
    message += ": the parser failed unexpectedly";
  } else {
    message += ": the parser made no document of it";
  }
  const Position where = failure.located ? Position{static_cast<unsigned long>(failure.line),
                                                    static_cast<unsigned long>(failure.column)}
                                         : Position{};
  Tell(KOLVFindingOf(KOLVFindingKind::kParseError), where, message);
}

void KOLVRulesReport::OddBytes(const KOLVEncodingCheck& check) {
  using Oddity = KOLVEncodingCheck::Oddity;
  for (const auto& [oddity, kind] :
       {std::pair{Oddity::kUtf8DeclaredUtf16, Kind::kEncodingDeclaredUtf16},
        {Oddity::kNulPadding, Kind::kNulPadding},
        {Oddity::kStrayUtf16Byte, Kind::kStrayUtf16Byte}}) {
    const KOLVEncodingCheck::Result& at = check.GetOddity(oddity);
    if (at.line != 0) {
      Tell(KOLVFindingOf(kind),
           {static_cast<unsigned long>(at.line), static_cast<unsigned long>(at.column)},
           KOLVEncodingCheck::Describe(oddity));
    }
  }
}

void KOLVRulesReport::Parsed(const xercesc::DOMDocument& document) {
  const DOMElement* root = document.getDocumentElement();
  if (root == nullptr) {
    return;
  }
  const std::vector<const DOMElement*> elements = ElementsFrom(*root);
  const DOMElement* nearMiss = nullptr;
  bool anySet = false;
  for (const DOMElement* element : elements) {
    const std::string name = NameOf(*element);
    anySet = anySet || name == "MergeSet";
    if (nearMiss == nullptr && KOLVNearestName(name, {"MergeSet"}) != nullptr) {
      nearMiss = element;
    }
    if (name == "Merge" && !HasMergeSetAbove(*element)) {
      Warn(Kind::kMergeOutsideSet, *element,
           "this Merge is not inside a MergeSet and is not read: only the Merge elements of a "
           "MergeSet are rules");
    }
  }
  if (!anySet) {
    const DOMElement& at = nearMiss != nullptr ? *nearMiss : *root;
    Warn(Kind::kNoMergeSet, at,
         nearMiss != nullptr
             ? "the file has no MergeSet element, so it yields no rules: <" + NameOf(at) +
                   "> is not <MergeSet> (names are case-sensitive): did you mean <MergeSet>?"
             : std::string("the file has no MergeSet element, so it yields no rules"));
  }
}

void KOLVRulesReport::MergeSetRead(const DOMElement& mergeSet) {
  if (checked_.count(&mergeSet) != 0) {
    return;  // checked as part of the MergeSet around it
  }
  std::size_t merges = 0;
  kolv_dom::ForEachElement(&mergeSet, u"Merge", [&](const DOMElement*) { ++merges; });
  Note(mergeSet,
       "a MergeSet of " + std::to_string(merges) + " Merge element" + (merges == 1 ? "" : "s"));
  for (const DOMElement* element : ElementsFrom(mergeSet)) {
    if (element != &mergeSet && NameOf(*element) == "MergeSet") {
      Warn(Kind::kNestedMergeSet, *element,
           "a MergeSet inside the MergeSet at line " + std::to_string(Where(mergeSet).line) +
               ": its Merge elements are read once for each of the two, and counted twice");
    }
    if (checked_.insert(element).second) {
      CheckNames(*element);
      CheckValues(*element);
    }
  }
}

void KOLVRulesReport::CheckNames(const DOMElement& element) {
  const std::string name = NameOf(element);
  const ElementKind* kind = KindNamed(name);
  if (kind == nullptr) {
    const char* meant = KOLVNearestName(name, {"MergeSet", "Merge", "Operation", "Selection",
                                               "Exclusion", "ItemAttribute", "GenericAttribute"});
    Warn(Kind::kUnknownElement, element,
         "<" + name + "> is not an element of rules files and is not read" +
             (meant != nullptr ? std::string(": did you mean <") + meant + ">?" : ""));
    return;
  }
  const xercesc::DOMNamedNodeMap* attributes = element.getAttributes();
  for (XMLSize_t i = 0; attributes != nullptr && i < attributes->getLength(); ++i) {
    const std::string attribute = Utf8(attributes->item(i)->getNodeName());
    // Namespace declarations and prefixed attributes (xsi:...) belong to XML, not to rules.
    if (attribute.find(':') != std::string::npos || attribute == "xmlns") {
      continue;
    }
    bool known = false;
    for (const char* expected : kind->attributes) {
      known = known || attribute == expected;
    }
    if (!known) {
      const char* meant = KOLVNearestName(attribute, kind->attributes);
      Warn(Kind::kUnknownAttribute, element,
           attribute + " is not an attribute of <" + name + "> and is not read" +
               (meant != nullptr ? std::string(": did you mean ") + meant + "?" : ""));
    }
  }
}

// A value longer than 127 bytes reads as empty (KOLVUtf8Text::Whole): said where it happens.
void KOLVRulesReport::CheckValues(const DOMElement& element) {
  const ElementKind* kind = KindNamed(NameOf(element));
  if (kind == nullptr || NameOf(element) == "Operation") {
    return;  // an Action is compared as it is, not converted
  }
  for (const char* attribute : kind->attributes) {
    const std::u16string name(attribute, attribute + std::char_traits<char>::length(attribute));
    const XMLCh* value = kolv_dom::AttributeValue(&element, name.c_str());
    char buffer[KOLVUtf8Text::kCapacity];
    if (!KOLVUtf8Text::Encode(value, buffer, sizeof buffer)) {
      Warn(Kind::kValueTooLong, element,
           std::string("the ") + attribute + " attribute takes " +
               std::to_string(Utf8(value).size()) + " bytes in UTF-8, more than " +
               std::to_string(KOLVUtf8Text::kMaxBytes) + ": it is read as empty");
    }
  }
}

void KOLVRulesReport::MergeRead(const DOMElement& merge) {
  merge_ = &merge;
  rereading_ = !read_.insert(&merge).second;
}

void KOLVRulesReport::NoSoleOperation() {
  NotExactlyOne(Kind::kOperationCount, u"Operation");
}

void KOLVRulesReport::UnknownAction(const DOMElement& operation) {
  if (operation.getAttributeNode(u"Action") == nullptr) {
    Warn(Kind::kUnknownAction, operation, "rule skipped: the Operation has no Action");
    return;
  }
  const std::string action = Utf8(kolv_dom::AttributeValue(&operation, u"Action"));
  const std::string word(KOLVTrimmed(action, " \t\n\r"));
  const char* meant =
      KOLVNearestName(word, {"merge", "collapse", "discard", "Merge", "Collapse", "Discard"});
  std::string why;
  if (action.empty()) {
    why = "Action is empty";
  } else if (word != action && meant == nullptr) {
    why = "Action " + Quoted(action) + " has blanks around the word, which are not removed";
  } else {
    why = "Action " + Quoted(action) +
          " is not one of merge, Merge, collapse, Collapse, discard, Discard";
    if (meant != nullptr) {
      why += std::string(": did you mean ") + Quoted(meant) + "?";
    }
  }
  Warn(Kind::kUnknownAction, operation, "rule skipped: " + why);
}

void KOLVRulesReport::NoSoleSelection() {
  NotExactlyOne(Kind::kSelectionCount, u"Selection");
}

// The Merge being read has not exactly one element named `name` below it.
void KOLVRulesReport::NotExactlyOne(Kind kind, const XMLCh* name) {
  const kolv_dom::ElementList found(merge_, name);
  const XMLSize_t count = found.getLength();
  Warn(kind, *merge_,
       "rule skipped: a Merge needs exactly one " + Utf8(name) + " below it, and this one has " +
           (count == 0 ? "none" : std::to_string(count)));
}

void KOLVRulesReport::NoSelector(const DOMElement& selection) {
  Warn(Kind::kNoSelector, selection,
       "rule skipped: the Selection gives no selector (no ItemAttribute or GenericAttribute "
       "below it, and no S3DType or ComponentClass attribute that is set and at most " +
           std::to_string(KOLVUtf8Text::kMaxBytes) + " bytes long)");
}

void KOLVRulesReport::ExclusionsNotRead(KOLVAdvMerge::operation_t operation) {
  const char* kind = operation == KOLVAdvMerge::OP_COLLAPSE ? "collapse" : "discard";
  kolv_dom::ForEachElement(merge_, u"Exclusion", [&](const DOMElement* exclusion) {
    Warn(Kind::kExclusionIgnored, *exclusion,
         std::string("a ") + kind + " rule takes no exclusions: this Exclusion is not read");
  });
}

void KOLVRulesReport::ExclusionWithoutGroup(const DOMElement& exclusion) {
  Warn(Kind::kEmptyExclusion, exclusion,
       "the Exclusion gives no selector, so the rule gets no exclusion group from it");
}

void KOLVRulesReport::Filed(Map map, const KOLVString& key) {
  filedAt_[static_cast<int>(map)].emplace(key.ToUTF8(), Where(*merge_).line);
  Note(*merge_,
       std::string("rule filed in the ") + MapName(map) + " map under " + Quoted(key.ToUTF8()));
}

void KOLVRulesReport::Duplicate(Map map, const KOLVString& key) {
  const std::string text = key.ToUTF8();
  const auto first = filedAt_[static_cast<int>(map)].find(text);
  const std::string where = first != filedAt_[static_cast<int>(map)].end()
                                ? "the rule at line " + std::to_string(first->second)
                                : std::string("an earlier rule");
  Warn(Kind::kDuplicateKey, *merge_,
       rereading_ ? std::string("this Merge is read a second time, through a nested MergeSet: ") +
                        MapName(map) + " " + Quoted(text) +
                        " is filed already (by its first reading), so it is counted again and "
                        "not filed"
                  : std::string(MapName(map)) + " " + Quoted(text) + " is filed already by " +
                        where + ": this rule is counted and not filed");
}

void KOLVRulesReport::FiledNowhere(const KOLVAdvMergeSelection& first) {
  // A Selection's own attributes give selectors named S3DType and ComponentClass only, so a
  // first selector of another name is an ItemAttribute's or a GenericAttribute's.
  Warn(Kind::kFiledNowhere, *merge_,
       "rule counted but filed nowhere: its first selector is " +
           Quoted(first.GetAttrName().ToUTF8()) +
           " (ItemAttribute and GenericAttribute selectors come before the Selection's own "
           "attributes), and only a first selector named S3DType or ComponentClass files a "
           "rule");
}
