// Base of the translator's statistics events, as little of it as every host promises (see
// KOLVString.h): only derived classes are built.
#ifndef KOLV_OBJECT_INFO_EVENT_H
#define KOLV_OBJECT_INFO_EVENT_H

#include "KOLCEvent.h"

class KOLVObjectInfoEvent : public KOLCEvent {
 public:
  ~KOLVObjectInfoEvent() override;

 protected:
  KOLVObjectInfoEvent();
  KOLVObjectInfoEvent(const KOLVObjectInfoEvent& other);
};

#endif
