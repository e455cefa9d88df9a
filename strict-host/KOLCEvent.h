// Base of every event of the host's framework, as little of it as every host promises (see
// KOLVString.h). The virtual operations stand in the framework's slot order.
#ifndef KOLC_EVENT_H
#define KOLC_EVENT_H

class KOLVOutputStream;

class KOLCEvent {
 public:
  virtual void GetFormattedDescription(KOLVOutputStream* stream);
  virtual ~KOLCEvent();
  virtual bool IsTimed();
  virtual KOLCEvent* Clone() const = 0;

  void SetEventName(const char* name);
  bool IsA(char* name);

 protected:
  KOLCEvent();
  KOLCEvent(const KOLCEvent& other);
  KOLCEvent& operator=(const KOLCEvent&) = delete;
};

#endif
