#include "CaseName.h"

#include <cctype>

namespace kolv_test {

std::string CaseName(const std::string& words) {
  std::string name;
  bool wordStart = true;
  for (const char c : words) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!std::isalnum(u)) {
      wordStart = true;
      continue;
    }
    name += wordStart ? static_cast<char>(std::toupper(u)) : c;
    wordStart = false;
  }
  return name;
}

}  // namespace kolv_test
