// Base of every event posted on the host's bus. An event's identity is its name: a text that
// must outlive the event (in practice a literal), kept by pointer and never copied or freed.
// Events are built and handled on one thread; the bus keeps no reference to them.
#ifndef KOLC_EVENT_H
#define KOLC_EVENT_H

#include <cstddef>

#include "KOLVHostExport.h"

class KOLVOutputStream;

class KOLVHOST_EXPORT KOLCEvent {
 public:
  // Virtual operations in the host framework's slot order.
  virtual void GetFormattedDescription(KOLVOutputStream* stream);
  virtual ~KOLCEvent();
  // Whether the bus should time the delivery of this event; no event of the stand-in is.
  virtual bool IsTimed();
  // A heap copy of the whole event, owned by the caller, who deletes it through this base.
  virtual KOLCEvent* Clone() const = 0;

  // Names the event; `name` must live as long as the event and is not copied.
  void SetEventName(const char* name);

  // True exactly when the event's name equals `name`; writes nothing through `name`.
  // A null `name` matches nothing.
  bool IsA(char* name);

  // The name given with SetEventName, or the empty text for an unnamed event.
  const char* GetEventName() const { return name_; }

 protected:
  KOLCEvent() = default;
  // Carries the name over.
  KOLCEvent(const KOLCEvent& other) = default;
  KOLCEvent& operator=(const KOLCEvent&) = delete;

 private:
  const char* name_ = "";       // never null
  std::size_t nameLength_ = 0;  // strlen(name_), so that IsA can refuse most names early
};

#endif
