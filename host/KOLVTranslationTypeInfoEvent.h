// The kind of translation being run, as the host reports it.
// Built and posted by the host; the payload is copied in on construction and never changes.
#ifndef KOLVTRANSLATION_TYPE_INFO_EVENT_H
#define KOLVTRANSLATION_TYPE_INFO_EVENT_H

#include "KOLCEvent.h"
#include "KOLVHostExport.h"
#include "KOLVString.h"

namespace kolv_host {
// The name that every KOLVTranslationTypeInfoEvent carries and that listeners test with IsA.
constexpr char kTranslationTypeInfoEventName[] = "KOLVTranslationTypeInfoEvent";
}  // namespace kolv_host

class KOLVHOST_EXPORT KOLVTranslationTypeInfoEvent : public KOLCEvent {
 public:
  // Named "KOLVTranslationTypeInfoEvent".
  explicit KOLVTranslationTypeInfoEvent(const KOLVString& type);
  ~KOLVTranslationTypeInfoEvent() override;
  KOLCEvent* Clone() const override;

  KOLVString GetTranslationType();

 protected:
  KOLVTranslationTypeInfoEvent(const KOLVTranslationTypeInfoEvent& other) = default;

 private:
  KOLVString type_;
};

#endif
