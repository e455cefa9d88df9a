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

KOLV_OBJECTINFO_TYPED_EVENT_MEMBERS(KOLVSourceCreatedObjectInfoEvent,
                                    kolv_objectinfo::kSourceCreatedName)

// A copy owns its type, also one made of Fire's own event, whose text goes with the call.
KOLVSourceCreatedObjectInfoEvent::KOLVSourceCreatedObjectInfoEvent(
    const KOLVSourceCreatedObjectInfoEvent& other)
    : KOLVObjectInfoEvent(other), type(other.GetType()) {}

KOLV_OBJECTINFO_EVENT_MEMBERS(KOLVSourceCreatedObjectInfoEvent)
