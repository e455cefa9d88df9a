#include "KOLVTranslationTimeStartEvent.h"

#include "KOLCEventBus.h"
#include "KOLVObjectInfoEventText.h"

KOLVTranslationTimeStartEvent::KOLVTranslationTimeStartEvent() {
  SetEventName(kolv_objectinfo::kTimeStartName);
}

KOLVTranslationTimeStartEvent::KOLVTranslationTimeStartEvent(
    const KOLVTranslationTimeStartEvent& other) = default;

KOLVTranslationTimeStartEvent::~KOLVTranslationTimeStartEvent() = default;

void KOLVTranslationTimeStartEvent::Fire() {
  KOLVTranslationTimeStartEvent event;
  KOLCEventBus::GetEventBus().PostEvent(event);
}

void KOLVTranslationTimeStartEvent::GetFormattedDescription(KOLVOutputStream* /*stream*/) {}

KOLCEvent* KOLVTranslationTimeStartEvent::Clone() const {
  return new KOLVTranslationTimeStartEvent(*this);
}
