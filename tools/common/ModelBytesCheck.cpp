#include "ModelBytesCheck.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

std::string At(const char* what, std::uint64_t offset) {
  return std::string(what) + " at byte " + std::to_string(offset);
}

}  // namespace

ModelBytesCheck::ModelBytesCheck(std::string_view start) : form_(Form::k8Bit) {
  unsigned char first[4] = {0xAA, 0xAA, 0xAA, 0xAA};  // no byte of a pattern below
  std::memcpy(first, start.data(), std::min(start.size(), sizeof first));
  const auto starts = [&first](int a, int b) { return first[0] == a && first[1] == b; };
  // UCS-4 by its byte order mark, or by "<" in four bytes in one of its byte orders.
  static const unsigned char kUcs4[][4] = {{0, 0, 0, '<'}, {'<', 0, 0, 0},     {0, 0, '<', 0},
                                           {0, '<', 0, 0}, {0, 0, 0xFE, 0xFF}, {0xFF, 0xFE, 0, 0}};
  const auto ucs4 = [&first](const unsigned char(&pattern)[4]) {
    return std::memcmp(first, pattern, sizeof first) == 0;
  };
  if (std::any_of(std::begin(kUcs4), std::end(kUcs4), ucs4)) {
    form_ = Form::kOther;
  } else if (starts(0xFF, 0xFE) || starts(0xFE, 0xFF) || starts('<', 0) || starts(0, '<')) {
    form_ = Form::kUtf16;
  }
}

std::string ModelBytesCheck::Feed(const unsigned char* bytes, std::size_t size) {
  const std::uint64_t first = offset_;
  offset_ += size;
  if (form_ == Form::k8Bit) {
    if (const void* nul = std::memchr(bytes, 0, size)) {
      return At("a NUL byte (no character of XML)",
                first + static_cast<std::uint64_t>(static_cast<const unsigned char*>(nul) - bytes));
    }
    for (std::size_t i = size > 3 ? size - 3 : 0; i < size; ++i) {
      std::memmove(last_, last_ + 1, sizeof last_ - 1);
      last_[sizeof last_ - 1] = bytes[i];
    }
    return {};
  }
  if (form_ == Form::kOther) {
    return {};
  }
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint64_t at = first + i;
    if (at % 2 == 0) {
      pending_ = bytes[i];
    } else if (pending_ == 0 && bytes[i] == 0) {
      return At("the character U+0000", at - 1);
    }
  }
  return {};
}

std::string ModelBytesCheck::Finish() const {
  if (form_ == Form::kUtf16) {
    return offset_ % 2 != 0 ? "the UTF-16 text ends in half a character (an odd number of bytes)"
                            : std::string();
  }
  if (form_ == Form::k8Bit) {
    // Only markup may follow the root element, so a file never ends in a byte above 0x7F
    // but in a sequence cut off. A lead byte among the last three whose sequence needs more bytes
    // than follow it.
    for (std::size_t back = 1; back <= sizeof last_ && back <= offset_; ++back) {
      const unsigned char c = last_[sizeof last_ - back];
      const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
      if (length > back) {
        return "the file ends inside a UTF-8 sequence";
      }
      if (c < 0x80 || c >= 0xC0) {
        break;
      }
    }
  }
  return {};
}
