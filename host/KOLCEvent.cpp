/*
 * Supplies the base event's defaults: unless overridden, the description writes nothing and
 * delivery is untimed.
 */
#include "KOLCEvent.h"

void KOLCEvent::GetFormattedDescription(KOLVOutputStream* /*stream*/) {}

bool KOLCEvent::IsTimed() {
  return false;
}
