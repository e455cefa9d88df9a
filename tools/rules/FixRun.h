// --fix and --diff of xmplant-rules over a run of the checker: each file's fixes applied in
// place (FixedFile), or printed as one unified diff. Borrows the run and the streams for the
// call; owns nothing.
#ifndef KOLV_TOOLS_FIX_RUN_H
#define KOLV_TOOLS_FIX_RUN_H

#include <ostream>

#include "RulesCheck.h"

class FixRun {
 public:
  // Writes the fixed files and what changed to `out` (with `diff`: only the diff), each file
  // that could not be fixed to `err`; the exit status: loaded, or failed when a file was not.
  static int Of(const RulesCheck& run, bool diff, std::ostream& out, std::ostream& err);
};

#endif
