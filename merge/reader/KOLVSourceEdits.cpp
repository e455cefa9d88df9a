/*
 * Turns an element of the parsed document into byte edits on the file's text. The position
 * recorded for the element leads to an offset in the kept bytes, its start tag is read again from
 * there, and the ranges found become the places to replace.
 */
#include "KOLVSourceEdits.h"

#include "KOLVElementNames.h"

using xercesc::DOMElement;

std::optional<KOLVStartTag> KOLVSourceEdits::TagOf(const DOMElement& element) const {
  const KOLVElementIndex::Position where = index_.Where(element);
  if (!index_.ReadsLines() || where.line == 0 || where.line > lines_.Count()) {
    return std::nullopt;
  }
  const std::string_view bytes = lines_.Bytes();
  // The subtraction gives the line's offset in the whole text, which needs Line() to view the same
  // buffer as Bytes().
  const std::size_t at = static_cast<std::size_t>(lines_.Line(where.line).data() - bytes.data()) +
                         lines_.ByteOf(where.line, where.column);
  KOLVStartTag tag(bytes, at);
  const KOLVStartTag::Range name = tag.Name();
  if (!tag.Found() ||
      bytes.substr(name.offset, name.length) != KOLVElementNames::Utf8(element.getTagName())) {
    return std::nullopt;
  }
  return tag;
}

KOLVSourceEdits::Fix KOLVSourceEdits::RenamedAttribute(const DOMElement& element,
                                                       std::string_view from,
                                                       std::string_view to) const {
  const std::optional<KOLVStartTag> tag = TagOf(element);
  const KOLVStartTag::Attribute* found = tag ? tag->Find(from) : nullptr;
  // Two attributes of the same name in one tag would make the XML ill-formed.
  if (found == nullptr || tag->Find(to) != nullptr) {
    return {};
  }
  return {{found->name.offset, found->name.length, std::string(to)}};
}

KOLVSourceEdits::Fix KOLVSourceEdits::RenamedElement(const DOMElement& element,
                                                     std::string_view to) const {
  const std::optional<KOLVStartTag> tag = TagOf(element);
  if (!tag) {
    return {};
  }
  const KOLVStartTag::Range start = tag->Name();
  Fix fix{{start.offset, start.length, std::string(to)}};
  const KOLVStartTag::Range end = tag->EndTagName();
  // A self-closing tag has no end tag, so its single edit is already complete.
  if (end.length != 0) {
    fix.push_back({end.offset, end.length, std::string(to)});
  } else if (!tag->Empty()) {
    return {};  // its end tag not found: renaming the start tag alone would break the file
  }
  return fix;
}
