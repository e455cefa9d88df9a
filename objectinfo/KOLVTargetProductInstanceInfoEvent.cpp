#include "KOLVTargetProductInstanceInfoEvent.h"

#include "KOLCEventBus.h"
#include "KOLVObjectInfoEventText.h"

KOLVTargetProductInstanceInfoEvent::KOLVTargetProductInstanceInfoEvent() {
  SetEventName(kolv_objectinfo::kTargetProductInstanceName);
}

KOLVTargetProductInstanceInfoEvent::KOLVTargetProductInstanceInfoEvent(
    const KOLVTargetProductInstanceInfoEvent& other) = default;

KOLVTargetProductInstanceInfoEvent::~KOLVTargetProductInstanceInfoEvent() = default;

void KOLVTargetProductInstanceInfoEvent::Fire() {
  KOLVTargetProductInstanceInfoEvent event;
  KOLCEventBus::GetEventBus().PostEvent(event);
}

void KOLVTargetProductInstanceInfoEvent::GetFormattedDescription(KOLVOutputStream* /*stream*/) {}

KOLCEvent* KOLVTargetProductInstanceInfoEvent::Clone() const {
  return new KOLVTargetProductInstanceInfoEvent(*this);
}
