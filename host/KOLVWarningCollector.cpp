/*
 * Keeps a collector registered on the bus for its whole lifetime and stores warning texts as
 * UTF-8.
 */
#include "KOLVWarningCollector.h"

#include "KOLCEventBus.h"
#include "KOLVWarningEvent.h"

KOLVWarningCollector::KOLVWarningCollector() {
  KOLCEventBus::GetEventBus().AddListener(this);
}

KOLVWarningCollector::~KOLVWarningCollector() {
  KOLCEventBus::GetEventBus().RemoveListener(this);
}

void KOLVWarningCollector::HandleEvent(KOLCEvent& event) {
  static char warningName[] = "KOLVWarningEvent";
  if (event.IsA(warningName)) {
    // The name test must come first, since static_cast checks nothing at run time.
    messages_.push_back(static_cast<KOLVWarningEvent&>(event).GetMessage().ToUTF8());
  }
}
