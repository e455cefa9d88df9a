// The rules file given as "-": the bytes of standard input, read whole (binary on Windows).
// At most one byte more than the reader's size bound is read, so that an endless input ends
// and the load refuses it as too large. Stateless.
#ifndef KOLV_TOOLS_STANDARD_INPUT_TEXT_H
#define KOLV_TOOLS_STANDARD_INPUT_TEXT_H

#include <string>

class StandardInputText {
 public:
  // Reads standard input into `bytes`; false when reading failed.
  static bool Read(std::string& bytes);
};

#endif
