#include "KOLVTargetProductInfoEvent.h"

#include "KOLCEventBus.h"
#include "KOLVObjectInfoEventText.h"

KOLVTargetProductInfoEvent::KOLVTargetProductInfoEvent() {
  SetEventName(kolv_objectinfo::kTargetProductName);
}

KOLVTargetProductInfoEvent::KOLVTargetProductInfoEvent(const KOLVTargetProductInfoEvent& other) =
    default;

KOLVTargetProductInfoEvent::~KOLVTargetProductInfoEvent() = default;

void KOLVTargetProductInfoEvent::Fire() {
  KOLVTargetProductInfoEvent event;
  KOLCEventBus::GetEventBus().PostEvent(event);
}

void KOLVTargetProductInfoEvent::GetFormattedDescription(KOLVOutputStream* /*stream*/) {}

KOLCEvent* KOLVTargetProductInfoEvent::Clone() const {
  return new KOLVTargetProductInfoEvent(*this);
}
