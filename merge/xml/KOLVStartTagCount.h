// Counts the attributes of each start tag in a stream of characters, so that an element with
// too many is refused before a parser gathers them (Xerces keeps hundreds of bytes per
// attribute of a start tag). A state machine over the few characters that open and close
// markup, enough to tell the attribute values of a start tag from the quotes of comments,
// processing instructions, CDATA sections and the DOCTYPE. A plain value: no allocation, no
// pointer into what it is given.
#ifndef KOLV_START_TAG_COUNT_H
#define KOLV_START_TAG_COUNT_H

#include <cstdint>

#include "KOLVRulesFileLimits.h"

class KOLVStartTagCount {
 public:
  static constexpr std::uint64_t kMaxAttributes = KOLVRulesFileLimits::kMaxAttributesPerElement;

  // Takes the next character (any code point above 0x7F stands for every such character).
  // Returns false when the start tag being read has just passed kMaxAttributes.
  bool Take(char32_t c);
  // The bytes 0 to 255 that, as characters, would leave the count as it is: a run of them
  // needs no call of Take.
  const bool* Plain() const;

 private:
  std::uint8_t state_ = 0;        // the states are the source's; 0 is in text
  std::uint64_t attributes_ = 0;  // of the start tag being read
};

#endif
