// A path as a person reads it in a tool's output: the merge switch composes the rules file's
// path as the home, which ends with a separator, followed by "/Filter/" and the name, so the
// path that a host receives holds a doubled separator. That path is what is opened; this is
// only how it is shown. A pure function, safe from any thread.
#ifndef KOLV_SHOWN_PATH_H
#define KOLV_SHOWN_PATH_H

#include <string>
#include <string_view>

// The path with each run of separators ("/", and on Windows "\" too) after its first character
// made one, the first of the run. A run at the start is kept as it is: "//host/share" and
// "\\server\share" name something else than "/host/share".
std::string KOLVShownPath(std::string_view path);

#endif
