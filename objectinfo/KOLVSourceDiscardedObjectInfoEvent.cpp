#include "KOLVSourceDiscardedObjectInfoEvent.h"

#include "KOLVObjectInfoEventText.h"

KOLVSourceDiscardedObjectInfoEvent::KOLVSourceDiscardedObjectInfoEvent(int count)
    : discardedObjCount(count) {
  SetEventName(kolv_objectinfo::kSourceDiscardedName);
}

KOLVSourceDiscardedObjectInfoEvent::KOLVSourceDiscardedObjectInfoEvent(const char* typeText)
    : type(kolv_objectinfo::TypeFromUTF8(typeText)) {
  SetEventName(kolv_objectinfo::kSourceDiscardedName);
}

// A literal 0 selects this overload and posts a count of 0; nullptr selects the text overload,
// which posts a count of 1 without a type.
void KOLVSourceDiscardedObjectInfoEvent::Fire(int count) {
  kolv_objectinfo::PostOnStack<KOLVSourceDiscardedObjectInfoEvent>(count);
}

KOLV_OBJECTINFO_TYPED_EVENT_MEMBERS(KOLVSourceDiscardedObjectInfoEvent,
                                    kolv_objectinfo::kSourceDiscardedName)

// A copy owns its type, also one made of Fire's own event, whose text goes with the call.
KOLVSourceDiscardedObjectInfoEvent::KOLVSourceDiscardedObjectInfoEvent(
    const KOLVSourceDiscardedObjectInfoEvent& other)
    : KOLVObjectInfoEvent(other),
      discardedObjCount(other.discardedObjCount),
      type(other.GetType()) {}

KOLV_OBJECTINFO_EVENT_MEMBERS(KOLVSourceDiscardedObjectInfoEvent)
