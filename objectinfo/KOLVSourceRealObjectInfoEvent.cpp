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

KOLV_OBJECTINFO_TYPED_EVENT_MEMBERS(KOLVSourceRealObjectInfoEvent, kolv_objectinfo::kSourceRealName)

// A copy owns its type, also one made of Fire's own event, whose text goes with the call.
KOLVSourceRealObjectInfoEvent::KOLVSourceRealObjectInfoEvent(
    const KOLVSourceRealObjectInfoEvent& other)
    : KOLVObjectInfoEvent(other), type(other.GetType()) {}

KOLV_OBJECTINFO_EVENT_MEMBERS(KOLVSourceRealObjectInfoEvent)
