// Test helper: host strings from the UTF-8 texts that tests write as literals.
#ifndef KOLV_TESTS_SUPPORT_TEST_TEXT_H
#define KOLV_TESTS_SUPPORT_TEST_TEXT_H

#include <string>

#include "KOLVString.h"

namespace kolv_test {

// `text` read as UTF-8, exactly as the translator's type texts are read.
KOLVString Utf8(const char* text);
KOLVString Utf8(const std::string& text);

}  // namespace kolv_test

#endif
