// Reports that the translation has ended; it carries no time, the receiver reads its own clock.
// Fire builds the event on the caller's stack and posts it on the process bus; the event carries
// no payload, and Clone returns a heap copy that the caller owns.
#ifndef KOLV_TRANSLATION_TIME_END_EVENT_H
#define KOLV_TRANSLATION_TIME_END_EVENT_H

#include "KOLVObjectInfoEvent.h"
#include "KOLVXMpLantUtilsExport.h"

class KOLVOutputStream;

class KOLVXMPLANTUTILS_EXPORT KOLVTranslationTimeEndEvent : public KOLVObjectInfoEvent {
 public:
  // Named "KOLVTranslationTimeEndEvent".
  KOLVTranslationTimeEndEvent();
  KOLVTranslationTimeEndEvent& operator=(const KOLVTranslationTimeEndEvent&) = delete;

  // Posts one event on the process bus and destroys it before returning.
  static void Fire();

  // Writes nothing; `stream` may be null.
  void GetFormattedDescription(KOLVOutputStream* stream) override;
  ~KOLVTranslationTimeEndEvent() override;
  // A heap copy of the whole event (name and payload); the caller owns it.
  KOLCEvent* Clone() const override;

 protected:
  KOLVTranslationTimeEndEvent(const KOLVTranslationTimeEndEvent& other);
};

#endif
