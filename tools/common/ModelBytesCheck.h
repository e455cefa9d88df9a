// Checks the bytes of a model as they are handed to the parser, for what the parser passes
// over without a word: a NUL (the parser stops reading at one after the root element, so what
// follows is never seen), a UTF-8 sequence cut off at the end of the file, and UTF-16 that ends
// in half a code unit. Everything else about the encoding, and everything about a model in
// UCS-4, is the parser's to check. Fed in chunks of any size; one object per model, one
// thread; it keeps no pointer into what it is fed.
#ifndef KOLV_TOOLS_MODEL_BYTES_CHECK_H
#define KOLV_TOOLS_MODEL_BYTES_CHECK_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ModelBytesCheck {
 public:
  // `start` is the first bytes of the file (two are enough): they tell UTF-16 from 8-bit text.
  explicit ModelBytesCheck(std::string_view start);

  // Checks the next `size` bytes; returns what is wrong with them, empty when nothing is.
  std::string Feed(const unsigned char* bytes, std::size_t size);
  // The end of the file: what is left open, empty when nothing is.
  std::string Finish() const;

 private:
  enum class Form { k8Bit, kUtf16, kOther };

  Form form_;
  std::uint64_t offset_ = 0;    // of the next byte
  unsigned char last_[3] = {};  // the last bytes fed, latest last, for the end of UTF-8
  unsigned char pending_ = 0;   // UTF-16: the first byte of a unit whose second has not come
};

#endif
