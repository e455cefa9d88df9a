// The host's event bus, as little of it as every host promises (see KOLVString.h). The
// virtual operations stand in the framework's slot order; the library ignores their results.
#ifndef KOLC_EVENT_BUS_H
#define KOLC_EVENT_BUS_H

class KOLCEvent;
class KOLCEventListener;

class KOLCEventBus {
 public:
  static KOLCEventBus& GetEventBus();

  virtual int PostEvent(KOLCEvent& event);
  virtual bool AddListener(KOLCEventListener* listener);
  virtual bool RemoveListener(KOLCEventListener* listener);

  KOLCEventBus(const KOLCEventBus&) = delete;
  KOLCEventBus& operator=(const KOLCEventBus&) = delete;

 private:
  KOLCEventBus();
  ~KOLCEventBus();
};

#endif
