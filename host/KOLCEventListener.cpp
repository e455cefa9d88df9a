#include "KOLCEventListener.h"

#include "KOLCEventBus.h"

// A listener destroyed while still added would leave the bus with a dangling pointer.
KOLCEventListener::~KOLCEventListener() {
  KOLCEventBus::GetEventBus().RemoveListener(this);
}
