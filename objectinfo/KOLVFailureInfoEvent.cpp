/*
 * Carries a failure's two strings from the caller of Fire to a listener, which recognises the
 * event by the name set in the constructor.
 */
#include "KOLVFailureInfoEvent.h"

#include "KOLVObjectInfoEventText.h"

KOLVFailureInfoEvent::KOLVFailureInfoEvent(KOLVString& koReason, KOLVString& pid)
    : koReason(koReason), pid(pid) {
  SetEventName(kolv_objectinfo::kFailureName);
}

void KOLVFailureInfoEvent::Fire(KOLVString& koReason, KOLVString& pid) {
  kolv_objectinfo::PostOnStack<KOLVFailureInfoEvent>(koReason, pid);
}

void KOLVFailureInfoEvent::GetKOReasonAndPID(KOLVString& koReason, KOLVString& pid) {
  // The parameters hide the members of the same names, hence this->.
  koReason = this->koReason;
  pid = this->pid;
}

KOLV_OBJECTINFO_EVENT_COPY_MEMBERS(KOLVFailureInfoEvent)
