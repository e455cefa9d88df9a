// Counts the attributes of each start tag in a stream of characters, so that an element with
// too many is refused before a parser gathers them (Xerces keeps hundreds of bytes per
// attribute of a start tag), and the characters of attribute values that the stream itself
// writes, so that what entity references add to the values can be told apart. A state machine over
// the few characters that open and close markup, enough to tell the attribute values of a start tag
// from the quotes of comments, processing instructions, CDATA sections and the DOCTYPE. A plain
// value: no allocation, no pointer into what it is given.
#ifndef KOLV_START_TAG_COUNT_H
#define KOLV_START_TAG_COUNT_H

#include <cstddef>
#include <cstdint>

#include "KOLVRulesFileLimits.h"

class KOLVStartTagCount {
 public:
  static constexpr std::uint64_t kMaxAttributes = KOLVRulesFileLimits::kMaxAttributesPerElement;

  // Takes the next character (any code point above 0x7F stands for every such character).
  // Returns false when the start tag being read has just passed kMaxAttributes.
  bool Take(char32_t c);
  // The printable ASCII characters (0x20 to 0x7F, no line end) at the start of `bytes`, up to
  // `size` of them, taken as Take would take them one by one: `length` of them, and `passed`
  // when the last of them took the start tag past kMaxAttributes (then no more were taken).
  // Nearly all of a rules file is such characters, and most open or close no markup: they
  // are looked at 16 at a time (SSE2 where the machine has it) and passed over together.
  struct Run {
    std::size_t length;
    bool passed;
  };
  Run TakePrintable(const unsigned char* bytes, std::size_t size);
  // The characters (UTF-16 code units) of the attribute values of start tags taken so far, as
  // the parser keeps them: a line end of CR and LF as one (the caller passes one), a reference
  // to a character or a predefined entity as its character (a character reference counts two,
  // the most it can give), a reference to any other entity as nothing.
  std::uint64_t ValueText() const { return valueText_; }

 private:
  // Counts `c`, taken from state `before`, in a value or a reference.
  void Count(std::uint8_t before, char32_t c);
  // What a reference just ended adds to the value text.
  std::uint64_t ReferenceText() const;
  // Takes `count` characters at `bytes` that open or close no markup.
  void TakeOthers(const unsigned char* bytes, std::size_t count);

  std::uint8_t state_ = 0;        // the states are the source's; 0 is in text
  std::uint64_t attributes_ = 0;  // of the start tag being read
  std::uint64_t valueText_ = 0;
  std::uint32_t referenceName_ = 0;    // the first four characters of the reference being read
  std::uint32_t referenceLength_ = 0;  // its characters after the '&'
};

#endif
