// Base of every event posted on the host's bus. An event's identity is its name: a text that
// must outlive the event (in practice a literal), kept by pointer and never copied or freed.
// Events are built and handled on one thread; the bus keeps no reference to them.
#ifndef KOLC_EVENT_H
#define KOLC_EVENT_H

#include <cstddef>
#include <cstring>

#include "KOLVHostExport.h"

class KOLVOutputStream;

class KOLVHOST_EXPORT KOLCEvent {
 public:
  // Virtual operations in the host framework's slot order.
  virtual void GetFormattedDescription(KOLVOutputStream* stream);
  virtual ~KOLCEvent() = default;
  // Whether the bus should time the delivery of this event; no event of the stand-in is.
  virtual bool IsTimed();
  // A heap copy of the whole event, owned by the caller, who deletes it through this base.
  virtual KOLCEvent* Clone() const = 0;

  // Names the event; `name` must live as long as the event and is not copied.
  void SetEventName(const char* name) {
    name_ = name != nullptr ? name : "";
    nameLength_ = std::strlen(name_);  // folded to a constant when `name` is a literal
  }

  // True exactly when the event's name equals `name`; writes nothing through `name`.
  // A null `name` matches nothing. Inline, and by length first: a listener tests every event
  // against each name it knows, most of those tests fail, and for a literal argument the
  // length is a constant, so a name of another length is refused without reading a byte.
  // Neither text is read past its terminator.
  bool IsA(char* name) {
    if (name == name_) {
      return true;  // the very same text, as when sender and listener share one literal
    }
    if (name == nullptr) {
      return false;
    }
    const std::size_t length = std::strlen(name);
    return length == nameLength_ && std::memcmp(name, name_, length) == 0;
  }

  // The name given with SetEventName, or the empty text for an unnamed event.
  const char* GetEventName() const { return name_; }

 protected:
  KOLCEvent() = default;
  // Carries the name over.
  KOLCEvent(const KOLCEvent& other) = default;
  KOLCEvent& operator=(const KOLCEvent&) = delete;

 private:
  const char* name_ = "";       // never null
  std::size_t nameLength_ = 0;  // strlen(name_)
};

#endif
