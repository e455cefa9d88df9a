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
  virtual ~KOLCEvent();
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
  // A null `name` matches nothing. Inline because a listener tests every event it receives
  // against each name it knows, and most of those tests fail within the first few bytes.
  bool IsA(char* name) {
    // The very same text, as when the sender and the listener share one literal.
    if (name == name_)
      return true;
    if (name == nullptr)
      return false;
    // Byte i of `name` is read only once bytes 0 to i-1 have matched the name's own bytes,
    // which are not zero: `name` is never read past its terminator.
    for (std::size_t i = 0; i < nameLength_; ++i) {
      if (name[i] != name_[i])
        return false;
    }
    return name[nameLength_] == '\0';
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
