// Receiver of the events posted on the host's bus. A listener is not added to the bus by
// construction: whoever wants its events calls KOLCEventBus::AddListener, and must remove it
// again before it is destroyed (the base destructor does so as a last resort).
#ifndef KOLC_EVENT_LISTENER_H
#define KOLC_EVENT_LISTENER_H

#include "KOLVHostExport.h"

class KOLCEvent;

class KOLVHOST_EXPORT KOLCEventListener {
 public:
  KOLCEventListener() = default;
  KOLCEventListener(const KOLCEventListener& other) = default;
  KOLCEventListener& operator=(const KOLCEventListener& other) = default;

  // Virtual operations in the host framework's slot order.
  // Called by the bus for every event posted while the listener is added, on the posting
  // thread, before PostEvent returns. `event` is valid only during the call.
  virtual void HandleEvent(KOLCEvent& event) = 0;
  virtual ~KOLCEventListener();
};

#endif
