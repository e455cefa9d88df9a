// Base of the translator's statistics events. It adds nothing to KOLCEvent but the rule that
// only derived classes are built: the default constructor leaves the event unnamed, and the
// copy constructor (for Clone) carries the name over.
#ifndef KOLV_OBJECT_INFO_EVENT_H
#define KOLV_OBJECT_INFO_EVENT_H

#include "KOLCEvent.h"
#include "KOLVHostExport.h"

class KOLVHOST_EXPORT KOLVObjectInfoEvent : public KOLCEvent {
 public:
  ~KOLVObjectInfoEvent() override = default;

 protected:
  KOLVObjectInfoEvent() = default;
  KOLVObjectInfoEvent(const KOLVObjectInfoEvent& other) = default;
};

#endif
