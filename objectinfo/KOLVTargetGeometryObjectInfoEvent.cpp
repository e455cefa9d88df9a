#include "KOLVTargetGeometryObjectInfoEvent.h"

#include "KOLCEventBus.h"
#include "KOLVObjectInfoEventText.h"

KOLVTargetGeometryObjectInfoEvent::KOLVTargetGeometryObjectInfoEvent() {
  SetEventName(kolv_objectinfo::kTargetGeometryName);
}

KOLVTargetGeometryObjectInfoEvent::KOLVTargetGeometryObjectInfoEvent(
    const KOLVTargetGeometryObjectInfoEvent& other) = default;

KOLVTargetGeometryObjectInfoEvent::~KOLVTargetGeometryObjectInfoEvent() = default;

void KOLVTargetGeometryObjectInfoEvent::Fire() {
  KOLVTargetGeometryObjectInfoEvent event;
  KOLCEventBus::GetEventBus().PostEvent(event);
}

void KOLVTargetGeometryObjectInfoEvent::GetFormattedDescription(KOLVOutputStream* /*stream*/) {}

KOLCEvent* KOLVTargetGeometryObjectInfoEvent::Clone() const {
  return new KOLVTargetGeometryObjectInfoEvent(*this);
}
