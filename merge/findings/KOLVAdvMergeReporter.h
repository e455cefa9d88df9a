// Hears what the merge switch and the rules-file reader decide, at the moment they decide it:
// each step and each finding, with file, line and column. It is passed, never found: the
// switch (KOLVMergeSwitch) and the load (KOLVRulesLoad) take it as a parameter, notify it
// when it is non-null and build no report at all when it is null, as the host's entry points
// pass it. Borrowed: it must outlive the call it is passed to.
#ifndef KOLV_ADV_MERGE_REPORTER_H
#define KOLV_ADV_MERGE_REPORTER_H

#include <cstddef>

#include "KOLVAdvMergeFinding.h"

class KOLVAdvMergeReporter {
 public:
  virtual ~KOLVAdvMergeReporter() = default;

  // Called on the deciding thread, in the order of the decisions. May throw only the
  // allocator's exception, which then leaves the call being reported.
  virtual void Report(const KOLVAdvMergeFinding& finding) = 0;

  // The bytes of the rules file, chunk by chunk as the parser reads them (each chunk passed the
  // encoding check), for a reporter that shows the lines it reports on: it needs no second
  // read of the file. The bytes are borrowed for the call. Nothing by default.
  virtual void RulesFileRead(const unsigned char* bytes, std::size_t size) {
    static_cast<void>(bytes);
    static_cast<void>(size);
  }
};

#endif
