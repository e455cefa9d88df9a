/*
 * Reads one start tag directly from the bytes and records where its name, attributes and values
 * lie, as offsets into the full text. The constructor does all the reading, and the look-ups use
 * the ranges it stored. The search for the end tag builds a further object for each start tag it
 * passes.
 */
#include "KOLVStartTag.h"

namespace {

bool Blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool EndsName(char c) {
  return Blank(c) || c == '=' || c == '/' || c == '>' || c == '<';
}

// The byte after the first `close` at or after `from`, or npos.
std::size_t After(std::string_view bytes, std::size_t from, std::string_view close) {
  const std::size_t at = bytes.find(close, from);
  return at == std::string_view::npos ? at : at + close.size();
}

}  // namespace

KOLVStartTag::KOLVStartTag(std::string_view bytes, std::size_t at) : bytes_(bytes) {
  found_ = Read(at);
}

std::size_t KOLVStartTag::NameEnd(std::size_t from) const {
  while (from < bytes_.size() && !EndsName(bytes_[from])) {
    ++from;
  }
  return from;
}

// For `<a x="1"/>` at offset 0, the name is {1, 1}, the attribute's name {3, 1}, its value {6, 1}
// without the quotes, and end_ is 10, just past the tag.
bool KOLVStartTag::Read(std::size_t at) {
  if (at >= bytes_.size() || bytes_[at] != '<') {
    return false;
  }
  name_ = {at + 1, NameEnd(at + 1) - (at + 1)};
  if (name_.length == 0) {
    return false;
  }
  std::size_t i = name_.offset + name_.length;
  while (i < bytes_.size()) {
    const char c = bytes_[i];
    if (Blank(c)) {
      ++i;
    } else if (c == '>' || (c == '/' && i + 1 < bytes_.size() && bytes_[i + 1] == '>')) {
      empty_ = c == '/';
      end_ = i + (empty_ ? 2 : 1);
      return true;
    } else {
      Attribute attribute;
      attribute.name = {i, NameEnd(i) - i};
      i = attribute.name.offset + attribute.name.length;
      while (i < bytes_.size() && Blank(bytes_[i])) {
        ++i;
      }
      if (attribute.name.length == 0 || i >= bytes_.size() || bytes_[i] != '=') {
        return false;
      }
      ++i;
      while (i < bytes_.size() && Blank(bytes_[i])) {
        ++i;
      }
      if (i >= bytes_.size() || (bytes_[i] != '"' && bytes_[i] != '\'')) {
        return false;
      }
      // Only the same quote character closes the value, so it may hold the other kind or a '>'.
      const std::size_t close = bytes_.find(bytes_[i], i + 1);
      if (close == std::string_view::npos) {
        return false;
      }
      attribute.value = {i + 1, close - (i + 1)};
      attributes_.push_back(attribute);
      i = close + 1;
    }
  }
  return false;
}

const KOLVStartTag::Attribute* KOLVStartTag::Find(std::string_view name) const {
  for (const Attribute& attribute : attributes_) {
    if (Text(attribute.name) == name) {
      return &attribute;
    }
  }
  return nullptr;
}

KOLVStartTag::Range KOLVStartTag::EndTagName() const {
  if (!found_ || empty_) {
    return {};
  }
  const std::string_view name = Text(name_);
  // Counts the open nested elements of the same name. In `<a><a></a></a>` the inner start tag
  // makes it 1, the first end tag brings it back to 0, and the second one matches.
  unsigned depth = 0;
  std::size_t i = end_;
  while ((i = bytes_.find('<', i)) != std::string_view::npos) {
    const std::string_view rest = bytes_.substr(i);
    // Comments, CDATA sections and processing instructions are skipped whole, since text in them
    // that looks like a tag must not change the depth.
    if (rest.compare(0, 4, "<!--") == 0) {
      i = After(bytes_, i + 4, "-->");
    } else if (rest.compare(0, 9, "<![CDATA[") == 0) {
      i = After(bytes_, i + 9, "]]>");
    } else if (rest.compare(0, 2, "<?") == 0) {
      i = After(bytes_, i + 2, "?>");
    } else if (rest.compare(0, 2, "</") == 0) {
      const Range closing{i + 2, NameEnd(i + 2) - (i + 2)};
      // The name is compared first, so end tags of other names leave the depth alone.
      if (Text(closing) == name && depth-- == 0) {
        return closing;
      }
      i = After(bytes_, i, ">");
    } else {
      const KOLVStartTag inner(bytes_, i);
      if (!inner.found_) {
        return {};
      }
      depth += Text(inner.name_) == name && !inner.empty_ ? 1 : 0;
      i = inner.end_;
    }
    if (i == std::string_view::npos) {
      return {};
    }
  }
  return {};
}
