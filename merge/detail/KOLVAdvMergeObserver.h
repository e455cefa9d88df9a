// Hears what the merge switch and the rules-file reader decide, at the moment they decide it:
// each step and each finding, with file, line and column. An observer is attached to one
// thread for the lifetime of an Attachment; the switch and the reader report to the observer
// of the calling thread, and with none attached they build no report at all. The observer is
// borrowed: it must outlive its Attachment.
#ifndef KOLV_ADV_MERGE_OBSERVER_H
#define KOLV_ADV_MERGE_OBSERVER_H

#include "KOLVAdvMergeFinding.h"

class KOLVAdvMergeObserver {
 public:
  virtual ~KOLVAdvMergeObserver() = default;

  // Called on the deciding thread, in the order of the decisions. May throw only the
  // allocator's exception, which then leaves the call being observed.
  virtual void Report(const KOLVAdvMergeFinding& finding) = 0;

  // The observer attached to the calling thread; null when none is (the host's case).
  static KOLVAdvMergeObserver* Attached();

  // Attaches an observer to the calling thread while it lives, then restores the one attached
  // before (so attachments nest). Not to be moved to another thread.
  class Attachment {
   public:
    explicit Attachment(KOLVAdvMergeObserver& observer);
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;
    ~Attachment();

   private:
    KOLVAdvMergeObserver* previous_;  // what Attached() answered before; restored at the end
  };
};

#endif
