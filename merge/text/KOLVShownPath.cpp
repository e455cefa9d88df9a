/*
 * Copies a path for display, dropping repeated separators.
 */
#include "KOLVShownPath.h"

#include <cstddef>

namespace {

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

}  // namespace

std::string KOLVShownPath(std::string_view path) {
  std::string shown;
  shown.reserve(path.size());
  std::size_t i = 0;
  while (i < path.size() && IsSeparator(path[i])) {
    shown += path[i++];
  }
  for (; i < path.size(); ++i) {
    // At i = 0 the character is no separator, so path[i - 1] is never read there.
    if (!(IsSeparator(path[i]) && IsSeparator(path[i - 1]))) {
      shown += path[i];
    }
  }
  return shown;
}
