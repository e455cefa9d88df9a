/*
 * Builds and posts the target geometry event, which tells listeners nothing beyond its name, so
 * one post stands for one occurrence.
 */
#include "KOLVTargetGeometryObjectInfoEvent.h"

#include "KOLVObjectInfoEventText.h"

KOLVTargetGeometryObjectInfoEvent::KOLVTargetGeometryObjectInfoEvent() {
  SetEventName(kolv_objectinfo::kTargetGeometryName);
}

void KOLVTargetGeometryObjectInfoEvent::Fire() {
  kolv_objectinfo::PostOnStack<KOLVTargetGeometryObjectInfoEvent>();
}

KOLV_OBJECTINFO_EVENT_COPY_MEMBERS(KOLVTargetGeometryObjectInfoEvent)
