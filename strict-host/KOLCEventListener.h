// Receiver of the host bus's events, as little of it as every host promises (see
// KOLVString.h). The virtual operations stand in the framework's slot order.
#ifndef KOLC_EVENT_LISTENER_H
#define KOLC_EVENT_LISTENER_H

class KOLCEvent;

class KOLCEventListener {
 public:
  KOLCEventListener();
  KOLCEventListener(const KOLCEventListener& other);

  virtual void HandleEvent(KOLCEvent& event) = 0;
  virtual ~KOLCEventListener();
};

#endif
