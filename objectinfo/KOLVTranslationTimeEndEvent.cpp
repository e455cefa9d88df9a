#include "KOLVTranslationTimeEndEvent.h"

#include "KOLCEventBus.h"
#include "KOLVObjectInfoEventText.h"

KOLVTranslationTimeEndEvent::KOLVTranslationTimeEndEvent() {
  SetEventName(kolv_objectinfo::kTimeEndName);
}

KOLVTranslationTimeEndEvent::KOLVTranslationTimeEndEvent(const KOLVTranslationTimeEndEvent& other) =
    default;

KOLVTranslationTimeEndEvent::~KOLVTranslationTimeEndEvent() = default;

void KOLVTranslationTimeEndEvent::Fire() {
  KOLVTranslationTimeEndEvent event;
  KOLCEventBus::GetEventBus().PostEvent(event);
}

void KOLVTranslationTimeEndEvent::GetFormattedDescription(KOLVOutputStream* /*stream*/) {}

KOLCEvent* KOLVTranslationTimeEndEvent::Clone() const {
  return new KOLVTranslationTimeEndEvent(*this);
}
