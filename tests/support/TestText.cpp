/*
 * Builds host strings from UTF-8; a std::string passes without its length.
 */
#include "TestText.h"

namespace kolv_test {

KOLVString Utf8(const char* text) {
  return KOLVString(text, "UTF-8");
}

KOLVString Utf8(const std::string& text) {
  return Utf8(text.c_str());
}

}  // namespace kolv_test
