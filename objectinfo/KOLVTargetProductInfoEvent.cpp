/*
 * Builds and posts the target product event; with no payload, its name alone tells listeners what
 * happened.
 */
#include "KOLVTargetProductInfoEvent.h"

#include "KOLVObjectInfoEventText.h"

KOLVTargetProductInfoEvent::KOLVTargetProductInfoEvent() {
  SetEventName(kolv_objectinfo::kTargetProductName);
}

void KOLVTargetProductInfoEvent::Fire() {
  kolv_objectinfo::PostOnStack<KOLVTargetProductInfoEvent>();
}

KOLV_OBJECTINFO_EVENT_COPY_MEMBERS(KOLVTargetProductInfoEvent)
