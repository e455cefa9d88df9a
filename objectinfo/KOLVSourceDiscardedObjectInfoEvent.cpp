/*
 * Builds and posts the discard event in two forms, a bare count or a single typed object, chosen
 * by the argument's type.
 */
#include "KOLVSourceDiscardedObjectInfoEvent.h"

#include "KOLVObjectInfoEventText.h"

KOLVSourceDiscardedObjectInfoEvent::KOLVSourceDiscardedObjectInfoEvent(int count)
    : discardedObjCount(count) {
  SetEventName(kolv_objectinfo::kSourceDiscardedName);
}

KOLVSourceDiscardedObjectInfoEvent::KOLVSourceDiscardedObjectInfoEvent(const char* typeText)
    : discardedObjCount(1), type(kolv_objectinfo::TypeFromUTF8(typeText)) {
  SetEventName(kolv_objectinfo::kSourceDiscardedName);
}

// A literal 0 selects this overload and posts a count of 0; nullptr selects the text overload,
// which posts a count of 1 without a type.
void KOLVSourceDiscardedObjectInfoEvent::Fire(int count) {
  kolv_objectinfo::PostOnStack<KOLVSourceDiscardedObjectInfoEvent>(count);
}

void KOLVSourceDiscardedObjectInfoEvent::Fire(const char* typeText) {
  kolv_objectinfo::PostOnStack<KOLVSourceDiscardedObjectInfoEvent>(typeText);
}

KOLV_OBJECTINFO_EVENT_COPY_MEMBERS(KOLVSourceDiscardedObjectInfoEvent)
