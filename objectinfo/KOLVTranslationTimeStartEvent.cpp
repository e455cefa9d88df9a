/*
 * Builds and posts the start-of-translation event; it holds no time, so a late Fire is seen as a
 * late start.
 */
#include "KOLVTranslationTimeStartEvent.h"

#include "KOLVObjectInfoEventText.h"

KOLVTranslationTimeStartEvent::KOLVTranslationTimeStartEvent() {
  SetEventName(kolv_objectinfo::kTimeStartName);
}

void KOLVTranslationTimeStartEvent::Fire() {
  kolv_objectinfo::PostOnStack<KOLVTranslationTimeStartEvent>();
}

KOLV_OBJECTINFO_EVENT_COPY_MEMBERS(KOLVTranslationTimeStartEvent)
