#include "KOLVFailureInfoEvent.h"

#include "KOLCEventBus.h"
#include "KOLVObjectInfoEventText.h"

KOLVFailureInfoEvent::KOLVFailureInfoEvent(KOLVString& koReason, KOLVString& pid)
    : koReason(koReason), pid(pid) {
  SetEventName(kolv_objectinfo::kFailureName);
}

KOLVFailureInfoEvent::KOLVFailureInfoEvent(const KOLVFailureInfoEvent& other) = default;

KOLVFailureInfoEvent::~KOLVFailureInfoEvent() = default;

void KOLVFailureInfoEvent::Fire(KOLVString& koReason, KOLVString& pid) {
  KOLVFailureInfoEvent event(koReason, pid);
  KOLCEventBus::GetEventBus().PostEvent(event);
}

void KOLVFailureInfoEvent::GetFormattedDescription(KOLVOutputStream* /*stream*/) {}

KOLCEvent* KOLVFailureInfoEvent::Clone() const {
  return new KOLVFailureInfoEvent(*this);
}

void KOLVFailureInfoEvent::GetKOReasonAndPID(KOLVString& koReason, KOLVString& pid) {
  koReason = this->koReason;
  pid = this->pid;
}
