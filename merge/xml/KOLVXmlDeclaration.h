// Reads the XML declaration at the start of a file one character at a time, wherever it ends:
// the encoding it names, and where that name begins. The text up to the first '>' decides (the
// declaration ends there at the latest); a file that does not begin with "<?xml" and a blank,
// or whose first "encoding" is not followed by = and a quoted name, declares none. A character
// above 0x7F or a NUL ends the text that is read. A plain value: it allocates nothing.
#ifndef KOLV_XML_DECLARATION_H
#define KOLV_XML_DECLARATION_H

#include <cstddef>
#include <cstdint>
#include <string_view>

class KOLVXmlDeclaration {
 public:
  // Where a character lies: the offset of its first byte, its line and column.
  struct Place {
    std::uint64_t offset = 0;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
  };

  // Takes the next character of the file (the first after a byte order mark first), at
  // `place`. Returns true once the declaration is read or known to be absent (Done).
  bool Take(char32_t c, const Place& place);
  // The file has ended: what was read is all there is.
  void Finish();
  bool Done() const { return state_ == State::kDone; }

  // Once Done: whether an encoding is declared, its name as written (its first kNameBytes
  // characters) and where the name begins.
  bool Declares() const { return declares_; }
  std::string_view Encoding() const { return {name_, nameSize_}; }
  const Place& NameAt() const { return nameAt_; }

 private:
  static constexpr std::size_t kNameBytes = 32;
  enum class State : std::uint8_t { kXml, kSeek, kKey, kEquals, kValue, kNamed, kDone };

  void End(bool declares);

  State state_ = State::kXml;
  std::size_t matched_ = 0;  // of "<?xml " or of "encoding"
  char quote_ = 0;
  bool nameBegins_ = false;  // the next character is the name's first
  char name_[kNameBytes] = {};
  std::size_t nameSize_ = 0;
  bool declares_ = false;
  Place nameAt_;
};

#endif
