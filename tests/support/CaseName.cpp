/*
 * Builds test row names, either by joining the capitalised words of free text or by trimming a
 * class name at both ends.
 */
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

std::string EventRowName(const std::string& className) {
  std::string name = className.rfind("KOLV", 0) == 0 ? className.substr(4) : className;
  // Longest first, since each suffix ends in the next: trying Event first would leave
  // SourceCreatedObjectInfo.
  for (const char* suffix : {"ObjectInfoEvent", "InfoEvent", "Event"}) {
    const std::string ending(suffix);
    // Strictly longer, so this cut never empties a name: KOLVEvent gives Event.
    if (name.size() > ending.size() &&
        name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
      name.resize(name.size() - ending.size());
      break;
    }
  }
  return name;
}

}  // namespace kolv_test
