// Reports that the translation of one object failed: the KO (failure) reason and the PID of
// the object, both as text. Fire builds the event on the caller's stack and posts it on the
// process bus; the event keeps its own copies of both strings, and Clone returns a heap copy
// that the caller owns.
#ifndef KOLV_FAILURE_INFO_EVENT_H
#define KOLV_FAILURE_INFO_EVENT_H

#include "KOLVObjectInfoEvent.h"
#include "KOLVString.h"
#include "KOLVXMpLantUtilsExport.h"

class KOLVOutputStream;

class KOLVXMPLANTUTILS_EXPORT KOLVFailureInfoEvent : public KOLVObjectInfoEvent {
 public:
  // Named "KOLVFailureInfoEvent"; copies both strings and modifies neither.
  KOLVFailureInfoEvent(KOLVString& koReason, KOLVString& pid);
  KOLVFailureInfoEvent& operator=(const KOLVFailureInfoEvent&) = delete;

  // Posts one event, built as by the constructor, on the process bus and destroys it before
  // returning.
  static void Fire(KOLVString& koReason, KOLVString& pid);

  // Writes nothing; `stream` may be null.
  void GetFormattedDescription(KOLVOutputStream* stream) override;
  ~KOLVFailureInfoEvent() override;
  // A heap copy of the whole event (name and payload); the caller owns it.
  KOLCEvent* Clone() const override;

  // Assigns the stored KO reason to `koReason` and the stored PID to `pid`.
  void GetKOReasonAndPID(KOLVString& koReason, KOLVString& pid);

 protected:
  KOLVFailureInfoEvent(const KOLVFailureInfoEvent& other);

 private:
  KOLVString koReason;
  KOLVString pid;
};

#endif
