#include "KOLVSourceRealObjectInfoEvent.h"

#include "KOLCEventBus.h"
#include "KOLVObjectInfoEventText.h"

KOLVSourceRealObjectInfoEvent::KOLVSourceRealObjectInfoEvent() {
  SetEventName(kolv_objectinfo::kSourceRealName);
}

KOLVSourceRealObjectInfoEvent::KOLVSourceRealObjectInfoEvent(const char* typeText)
    : type(kolv_objectinfo::TypeFromUTF8(typeText)) {
  SetEventName(kolv_objectinfo::kSourceRealName);
}

KOLVSourceRealObjectInfoEvent::KOLVSourceRealObjectInfoEvent(
    const KOLVSourceRealObjectInfoEvent& other) = default;

KOLVSourceRealObjectInfoEvent::~KOLVSourceRealObjectInfoEvent() = default;

void KOLVSourceRealObjectInfoEvent::Fire() {
  KOLVSourceRealObjectInfoEvent event;
  KOLCEventBus::GetEventBus().PostEvent(event);
}

void KOLVSourceRealObjectInfoEvent::Fire(const char* typeText) {
  KOLVSourceRealObjectInfoEvent event(typeText);
  KOLCEventBus::GetEventBus().PostEvent(event);
}

void KOLVSourceRealObjectInfoEvent::GetFormattedDescription(KOLVOutputStream* /*stream*/) {}

KOLCEvent* KOLVSourceRealObjectInfoEvent::Clone() const {
  return new KOLVSourceRealObjectInfoEvent(*this);
}
