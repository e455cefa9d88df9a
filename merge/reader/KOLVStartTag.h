// A start tag as it is written in a file's bytes: where its name and each attribute's name and
// value lie, and where the end tag that closes its element is, so that a finding can offer an
// edit of exactly those bytes. Reads the bytes it borrows, which must outlive it; made only
// for a finding that offers an edit.
#ifndef KOLV_START_TAG_H
#define KOLV_START_TAG_H

#include <cstddef>
#include <string_view>
#include <vector>

class KOLVStartTag {
 public:
  // Bytes [offset, offset + length) of the file.
  struct Range {
    std::size_t offset = 0;
    std::size_t length = 0;
  };
  struct Attribute {
    Range name;
    Range value;  // between the quotes
  };

  // The start tag whose "<" is byte `at` of `bytes`; not Found() when no whole start tag,
  // quotes closed, begins there.
  KOLVStartTag(std::string_view bytes, std::size_t at);

  bool Found() const { return found_; }
  Range Name() const { return name_; }
  // The tag ends in "/>": its element has no end tag.
  bool Empty() const { return empty_; }
  // The attribute written `name`, or null.
  const Attribute* Find(std::string_view name) const;
  // The name in the end tag that closes the element, or an empty Range when the tag is empty
  // ("/>") or no such end tag is found. Comments, CDATA sections and processing instructions
  // in between are skipped, and elements of the same name inside it are counted.
  Range EndTagName() const;

 private:
  // Reads the tag from its "<": whether it is whole.
  bool Read(std::size_t at);
  std::size_t NameEnd(std::size_t from) const;
  std::string_view Text(Range range) const { return bytes_.substr(range.offset, range.length); }

  std::string_view bytes_;
  bool found_ = false;
  bool empty_ = false;   // ends in "/>"
  std::size_t end_ = 0;  // the byte after its ">"
  Range name_;
  std::vector<Attribute> attributes_;
};

#endif
