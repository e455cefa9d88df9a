#include "KOLVSourceDiscardedObjectInfoEvent.h"

#include "KOLCEventBus.h"
#include "KOLVObjectInfoEventText.h"

KOLVSourceDiscardedObjectInfoEvent::KOLVSourceDiscardedObjectInfoEvent(int count)
    : discardedObjCount(count) {
  SetEventName(kolv_objectinfo::kSourceDiscardedName);
}

KOLVSourceDiscardedObjectInfoEvent::KOLVSourceDiscardedObjectInfoEvent(const char* typeText)
    : discardedObjCount(1), type(kolv_objectinfo::TypeFromUTF8(typeText)) {
  SetEventName(kolv_objectinfo::kSourceDiscardedName);
}

KOLVSourceDiscardedObjectInfoEvent::KOLVSourceDiscardedObjectInfoEvent(
    const KOLVSourceDiscardedObjectInfoEvent& other) = default;

KOLVSourceDiscardedObjectInfoEvent::~KOLVSourceDiscardedObjectInfoEvent() = default;

void KOLVSourceDiscardedObjectInfoEvent::Fire(int count) {
  KOLVSourceDiscardedObjectInfoEvent event(count);
  KOLCEventBus::GetEventBus().PostEvent(event);
}

void KOLVSourceDiscardedObjectInfoEvent::Fire(const char* typeText) {
  KOLVSourceDiscardedObjectInfoEvent event(typeText);
  KOLCEventBus::GetEventBus().PostEvent(event);
}

void KOLVSourceDiscardedObjectInfoEvent::GetFormattedDescription(KOLVOutputStream* /*stream*/) {}

KOLCEvent* KOLVSourceDiscardedObjectInfoEvent::Clone() const {
  return new KOLVSourceDiscardedObjectInfoEvent(*this);
}
