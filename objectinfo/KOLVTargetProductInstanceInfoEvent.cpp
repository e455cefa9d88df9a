/*
 * Builds and posts the product instance event, kept apart from the target product event only by
 * its class and name.
 */
#include "KOLVTargetProductInstanceInfoEvent.h"

#include "KOLVObjectInfoEventText.h"

KOLVTargetProductInstanceInfoEvent::KOLVTargetProductInstanceInfoEvent() {
  SetEventName(kolv_objectinfo::kTargetProductInstanceName);
}

void KOLVTargetProductInstanceInfoEvent::Fire() {
  kolv_objectinfo::PostOnStack<KOLVTargetProductInstanceInfoEvent>();
}

KOLV_OBJECTINFO_EVENT_COPY_MEMBERS(KOLVTargetProductInstanceInfoEvent)
