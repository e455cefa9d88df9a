// Reports that the translator wrote one target product.
// Fire builds the event on the caller's stack and posts it on the process bus; the event carries
// no payload, and Clone returns a heap copy that the caller owns.
#ifndef KOLV_TARGET_PRODUCT_INFO_EVENT_H
#define KOLV_TARGET_PRODUCT_INFO_EVENT_H

#include "KOLVObjectInfoEvent.h"
#include "KOLVXMpLantUtilsExport.h"

class KOLVOutputStream;

class KOLVXMPLANTUTILS_EXPORT KOLVTargetProductInfoEvent : public KOLVObjectInfoEvent {
 public:
  // Named "KOLVTargetProductInfoEvent".
  KOLVTargetProductInfoEvent();
  KOLVTargetProductInfoEvent& operator=(const KOLVTargetProductInfoEvent&) = delete;

  // Posts one event on the process bus and destroys it before returning.
  static void Fire();

  // Writes nothing; `stream` may be null.
  void GetFormattedDescription(KOLVOutputStream* stream) override;
  ~KOLVTargetProductInfoEvent() override;
  // A heap copy of the whole event (name and payload); the caller owns it.
  KOLCEvent* Clone() const override;

 protected:
  KOLVTargetProductInfoEvent(const KOLVTargetProductInfoEvent& other);
};

#endif
