// Hears what the merge switch and the rules-file reader decide, at the moment they decide it:
// each step and each finding, with file, line and column. It is passed, never found: the
// switch (KOLVMergeSwitch) and the load (KOLVRulesLoad) take it as a parameter, notify it
// when it is non-null and build no report at all when it is null, as the host's entry points
// pass it. Borrowed: it must outlive the call it is passed to.
#ifndef KOLV_ADV_MERGE_REPORTER_H
#define KOLV_ADV_MERGE_REPORTER_H

#include "KOLVAdvMergeFinding.h"

class KOLVSourceLines;  // merge/text: the lines of a file's bytes

class KOLVAdvMergeReporter {
 public:
  virtual ~KOLVAdvMergeReporter() = default;

  // Called on the deciding thread, in the order of the decisions. May throw only the
  // allocator's exception, which then leaves the call being reported.
  virtual void Report(const KOLVAdvMergeFinding& finding) = 0;

  // The lines of the rules file as the parser read them (every byte that passed the encoding
  // check; none when it could not be opened), once, after the last finding of a load that
  // reached the file, for a reporter that shows the lines it reports on: it needs no second
  // read of the file. The reporter may keep them (move from them). Nothing by default.
  virtual void RulesFileLines(KOLVSourceLines&& lines) { static_cast<void>(lines); }
};

#endif
