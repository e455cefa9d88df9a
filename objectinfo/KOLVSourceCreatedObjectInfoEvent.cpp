#include "KOLVSourceCreatedObjectInfoEvent.h"

#include "KOLCEventBus.h"
#include "KOLVObjectInfoEventText.h"

KOLVSourceCreatedObjectInfoEvent::KOLVSourceCreatedObjectInfoEvent() {
  SetEventName(kolv_objectinfo::kSourceCreatedName);
}

KOLVSourceCreatedObjectInfoEvent::KOLVSourceCreatedObjectInfoEvent(const char* typeText)
    : type(kolv_objectinfo::TypeFromUTF8(typeText)) {
  SetEventName(kolv_objectinfo::kSourceCreatedName);
}

KOLVSourceCreatedObjectInfoEvent::KOLVSourceCreatedObjectInfoEvent(
    const KOLVSourceCreatedObjectInfoEvent& other) = default;

KOLVSourceCreatedObjectInfoEvent::~KOLVSourceCreatedObjectInfoEvent() = default;

void KOLVSourceCreatedObjectInfoEvent::Fire() {
  KOLVSourceCreatedObjectInfoEvent event;
  KOLCEventBus::GetEventBus().PostEvent(event);
}

void KOLVSourceCreatedObjectInfoEvent::Fire(const char* typeText) {
  KOLVSourceCreatedObjectInfoEvent event(typeText);
  KOLCEventBus::GetEventBus().PostEvent(event);
}

void KOLVSourceCreatedObjectInfoEvent::GetFormattedDescription(KOLVOutputStream* /*stream*/) {}

KOLCEvent* KOLVSourceCreatedObjectInfoEvent::Clone() const {
  return new KOLVSourceCreatedObjectInfoEvent(*this);
}
