// The edits that remedy what a rules file says, found in its bytes as written: an attribute's
// value replaced, an attribute or an element renamed. None where the lines were not kept, the
// bytes are no 8-bit text the lines hold, or the tag as written is not what the parser read.
// Borrows the report's element index and lines, which outlive it.
#ifndef KOLV_SOURCE_EDITS_H
#define KOLV_SOURCE_EDITS_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <xercesc/dom/DOMElement.hpp>

#include "KOLVAdvMergeFinding.h"
#include "KOLVElementIndex.h"
#include "KOLVSourceLines.h"
#include "KOLVStartTag.h"

class KOLVSourceEdits {
 public:
  using Fix = std::vector<KOLVAdvMergeFinding::Edit>;

  KOLVSourceEdits(const KOLVElementIndex& index, const KOLVSourceLines& lines)
      : index_(index), lines_(lines) {}

  // The value of `attribute` of `element` made `text`: none when the value as written holds a
  // reference (its bytes are not its value). `text` takes the value as written.
  template <typename Text>
  Fix NewValue(const xercesc::DOMElement& element, std::string_view attribute, Text text) const;
  // The attribute `from` of `element` renamed `to`, unless `to` is there already.
  Fix RenamedAttribute(const xercesc::DOMElement& element, std::string_view from,
                       std::string_view to) const;
  // `element` renamed `to`, in its start tag and its end tag.
  Fix RenamedElement(const xercesc::DOMElement& element, std::string_view to) const;

 private:
  // The start tag of `element` as written.
  std::optional<KOLVStartTag> TagOf(const xercesc::DOMElement& element) const;

  const KOLVElementIndex& index_;
  const KOLVSourceLines& lines_;
};

template <typename Text>
KOLVSourceEdits::Fix KOLVSourceEdits::NewValue(const xercesc::DOMElement& element,
                                               std::string_view attribute, Text text) const {
  const std::optional<KOLVStartTag> tag = TagOf(element);
  const KOLVStartTag::Attribute* found = tag ? tag->Find(attribute) : nullptr;
  if (found == nullptr) {
    return {};
  }
  const std::string_view written = lines_.Bytes().substr(found->value.offset, found->value.length);
  if (written.find('&') != std::string_view::npos) {
    return {};
  }
  return {{found->value.offset, found->value.length, text(written)}};
}

#endif
