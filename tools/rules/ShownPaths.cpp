/*
 * Rewrites findings in place, path by path: the file a finding names must equal the path exactly,
 * while a message is searched for the path in its quoted form.
 */
#include "ShownPaths.h"

#include <cstddef>

#include "KOLVShownPath.h"
#include "KOLVVisibleText.h"

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    // The search resumes behind the inserted text, so a replacement that contains the sought text
    // cannot loop.
    text.replace(at, from.size(), to);
  }
}

}  // namespace

void ShowPathsClean(std::vector<KOLVAdvMergeFinding>& findings,
                    const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    const std::string shown = KOLVShownPath(path);
    if (shown == path) {
      continue;
    }
    const std::string quoted = KOLVShown(path);
    const std::string quotedShown = KOLVShown(shown);
    for (KOLVAdvMergeFinding& finding : findings) {
      if (finding.file == path) {
        finding.file = shown;
      }
      ReplaceAll(finding.message, quoted, quotedShown);
    }
  }
}
