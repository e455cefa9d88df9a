/*
 * Builds and posts the event for a real source object, whose optional type is fixed before the bus
 * sees it.
 */
#include "KOLVSourceRealObjectInfoEvent.h"

#include "KOLVObjectInfoEventText.h"

KOLVSourceRealObjectInfoEvent::KOLVSourceRealObjectInfoEvent() {
  SetEventName(kolv_objectinfo::kSourceRealName);
}

// Null is accepted because TypeFromUTF8 tests the pointer before reading it; HasType is then
// false.
KOLVSourceRealObjectInfoEvent::KOLVSourceRealObjectInfoEvent(const char* typeText)
    : type(kolv_objectinfo::TypeFromUTF8(typeText)) {
  SetEventName(kolv_objectinfo::kSourceRealName);
}

void KOLVSourceRealObjectInfoEvent::Fire() {
  kolv_objectinfo::PostOnStack<KOLVSourceRealObjectInfoEvent>();
}

void KOLVSourceRealObjectInfoEvent::Fire(const char* typeText) {
  kolv_objectinfo::PostOnStack<KOLVSourceRealObjectInfoEvent>(typeText);
}

KOLV_OBJECTINFO_EVENT_COPY_MEMBERS(KOLVSourceRealObjectInfoEvent)
