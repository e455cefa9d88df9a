/*
 * Finds the bytes that write a rule's selector and the line and column to report for them. Find
 * turns the given position into a byte offset, moves on to the Selection unless the element is an
 * Exclusion, and counts the matches in each start tag up to the element's end. The last match is
 * kept during the scan but returned only when the count is one.
 */
#include "SelectorPlace.h"

#include "KOLVSourceLines.h"

namespace {

using Range = KOLVStartTag::Range;

std::string_view Text(std::string_view bytes, Range range) {
  return bytes.substr(range.offset, range.length);
}

// Whether the attribute's value holds a reference: then its bytes are not the value it reads
// as, and another value of the same reading could be written so.
bool Referenced(std::string_view bytes, const KOLVStartTag::Attribute* attribute) {
  return attribute != nullptr && Text(bytes, attribute->value).find('&') != std::string_view::npos;
}

bool Holds(std::string_view bytes, const KOLVStartTag::Attribute* attribute,
           std::string_view value) {
  return attribute != nullptr && Text(bytes, attribute->value) == value;
}

// The byte where the character at `line` and `column` (both from 1) starts; npos past the end.
std::size_t OffsetOf(std::string_view bytes, unsigned long line, unsigned long column) {
  std::size_t at = 0;
  for (unsigned long l = 1; l < line; ++l) {
    at = bytes.find('\n', at);
    if (at == std::string_view::npos) {
      return at;
    }
    ++at;
  }
  // A column counts characters, so the bytes that continue a multi-byte character are passed over
  // with it. A column past the last character ends at bytes.size(), not npos.
  for (unsigned long c = 1; c < column && at < bytes.size(); ++c) {
    do {
      ++at;
    } while (at < bytes.size() && !KOLVSourceLines::StartsCharacter(bytes[at]));
  }
  return at;
}

}  // namespace

std::optional<SelectorPlace> SelectorPlace::Find(std::string_view bytes, unsigned long line,
                                                 unsigned long column, bool exclusion,
                                                 const hostrules::Selector& selector) {
  std::size_t from = OffsetOf(bytes, line, column);
  const std::string_view element = exclusion ? "Exclusion" : "Selection";
  if (!exclusion && from != std::string_view::npos) {
    const std::size_t mergeEnd = bytes.find("</Merge", from);
    from = bytes.find("<Selection", from);
    // npos is greater than any offset, so this also stops at a Merge without a Selection; one
    // found after the end tag lies outside this Merge.
    if (mergeEnd != std::string_view::npos && from > mergeEnd) {
      return std::nullopt;
    }
  }
  if (from == std::string_view::npos) {
    return std::nullopt;
  }
  const KOLVStartTag start(bytes, from);
  if (!start.Found() || Text(bytes, start.Name()) != element) {
    return std::nullopt;
  }
  const Range endName = start.EndTagName();
  // A zero length means there is no end tag name to stop at; the range then ends at the first '>',
  // so only the start tag itself is read.
  const std::size_t end = endName.length != 0 ? endName.offset : bytes.find('>', from);
  std::optional<SelectorPlace> found;
  std::size_t point = 0;  // where the finding points: the attribute, or the element
  unsigned matches = 0;
  // Begins at the element's own start tag, so its attributes count as well as those of the
  // elements inside it.
  for (std::size_t at = from; (at = bytes.find('<', at)) < end; ++at) {
    if (bytes.compare(at, 4, "<!--") == 0) {
      at = bytes.find("-->", at);
      continue;
    }
    const KOLVStartTag tag(bytes, at);
    if (!tag.Found()) {
      continue;
    }
    const auto* own = tag.Find(selector.first);
    const auto* name = tag.Find("Name");
    const auto* value = tag.Find("Value");
    // Gives up on the whole element, even after a match, since the referenced text could read as a
    // second one.
    if (Referenced(bytes, own) || Referenced(bytes, name) || Referenced(bytes, value)) {
      return std::nullopt;
    }
    if (Holds(bytes, own, selector.second)) {
      ++matches;
      found = SelectorPlace{
          {own->name.offset, own->name.length}, {own->value.offset, own->value.length}, 0, 0};
      point = own->name.offset;
    }
    if (Holds(bytes, name, selector.first) && Holds(bytes, value, selector.second)) {
      ++matches;
      found = SelectorPlace{{name->value.offset, name->value.length},
                            {value->value.offset, value->value.length},
                            0,
                            0};
      point = at;
    }
  }
  if (matches != 1) {
    return std::nullopt;
  }
  const std::size_t lineStart = bytes.rfind('\n', point);
  found->line = 1;
  for (std::size_t i = 0; i < point; ++i) {
    found->line += bytes[i] == '\n' ? 1 : 0;
  }
  // With the last newline at byte 11 and point at 20, first is 12, and 8 single-byte characters
  // before the point give column 9.
  const std::size_t first = lineStart == std::string_view::npos ? 0 : lineStart + 1;
  found->column = 1 + KOLVSourceLines::Characters(bytes.substr(first, point - first));
  return found;
}
