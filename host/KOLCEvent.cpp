#include "KOLCEvent.h"

KOLCEvent::~KOLCEvent() = default;

void KOLCEvent::GetFormattedDescription(KOLVOutputStream* /*stream*/) {}

bool KOLCEvent::IsTimed() {
  return false;
}
