/*
 * Builds and posts the creation event; name and type are both settled during construction, so
 * listeners receive a finished event.
 */
#include "KOLVSourceCreatedObjectInfoEvent.h"

#include "KOLVObjectInfoEventText.h"

KOLVSourceCreatedObjectInfoEvent::KOLVSourceCreatedObjectInfoEvent() {
  SetEventName(kolv_objectinfo::kSourceCreatedName);
}

KOLVSourceCreatedObjectInfoEvent::KOLVSourceCreatedObjectInfoEvent(const char* typeText)
    : type(kolv_objectinfo::TypeFromUTF8(typeText)) {
  SetEventName(kolv_objectinfo::kSourceCreatedName);
}

void KOLVSourceCreatedObjectInfoEvent::Fire() {
  kolv_objectinfo::PostOnStack<KOLVSourceCreatedObjectInfoEvent>();
}

// Fire("") posts the same content as Fire(), since TypeFromUTF8 turns an empty text into the empty
// string.
void KOLVSourceCreatedObjectInfoEvent::Fire(const char* typeText) {
  kolv_objectinfo::PostOnStack<KOLVSourceCreatedObjectInfoEvent>(typeText);
}

KOLV_OBJECTINFO_EVENT_COPY_MEMBERS(KOLVSourceCreatedObjectInfoEvent)
