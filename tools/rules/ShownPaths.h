// The paths that the merge switch composes, as the checker shows them. The switch names the
// rules file as the home, which ends with a separator, followed by "/Filter/" and the name: the
// path that a host receives, and that the checker reads, holds a doubled separator. Its
// outputs show each such path with single ones (KOLVShownPath). A pure function over the
// caller's findings.
#ifndef KOLV_SHOWN_PATHS_H
#define KOLV_SHOWN_PATHS_H

#include <string>
#include <vector>

#include "KOLVAdvMergeFinding.h"

// Each finding that is about one of `paths` names that path as it is shown, and each message
// that quotes one of them (as KOLVShown quotes) quotes it as it is shown. Other paths, and
// values that merely hold doubled separators, stay as they are.
void ShowPathsClean(std::vector<KOLVAdvMergeFinding>& findings,
                    const std::vector<std::string>& paths);

#endif
