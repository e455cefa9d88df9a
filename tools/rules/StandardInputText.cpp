#include "StandardInputText.h"

#include <cstdio>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "KOLVRulesFileLimits.h"

bool StandardInputText::Read(std::string& bytes) {
#if defined(_WIN32)
  _setmode(_fileno(stdin), _O_BINARY);  // the bytes as they are: no CR LF or Ctrl-Z handling
#endif
  char chunk[1 << 16];
  while (bytes.size() <= KOLVRulesFileLimits::kMaxFileBytes) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, stdin);
    bytes.append(chunk, got);
    if (got < sizeof chunk) {
      break;
    }
  }
  return std::ferror(stdin) == 0;
}
