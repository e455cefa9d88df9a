/*
 * Builds and posts the end-of-translation event; having no time inside, it must be fired when the
 * translation ends.
 */
#include "KOLVTranslationTimeEndEvent.h"

#include "KOLVObjectInfoEventText.h"

KOLVTranslationTimeEndEvent::KOLVTranslationTimeEndEvent() {
  SetEventName(kolv_objectinfo::kTimeEndName);
}

void KOLVTranslationTimeEndEvent::Fire() {
  kolv_objectinfo::PostOnStack<KOLVTranslationTimeEndEvent>();
}

KOLV_OBJECTINFO_EVENT_COPY_MEMBERS(KOLVTranslationTimeEndEvent)
