// A translation option in force and its value, as the host reports it.
// Built and posted by the host; the payload is copied in on construction and never changes.
#ifndef KOLVTRANSLATION_OPTION_INFO_EVENT_H
#define KOLVTRANSLATION_OPTION_INFO_EVENT_H

#include "KOLCEvent.h"
#include "KOLVHostExport.h"
#include "KOLVString.h"

namespace kolv_host {
// The name that every KOLVTranslationOptionInfoEvent carries and that listeners test with IsA.
constexpr char kTranslationOptionInfoEventName[] = "KOLVTranslationOptionInfoEvent";
}  // namespace kolv_host

class KOLVHOST_EXPORT KOLVTranslationOptionInfoEvent : public KOLCEvent {
 public:
  // Named "KOLVTranslationOptionInfoEvent".
  KOLVTranslationOptionInfoEvent(const KOLVString& option, const KOLVString& value);
  ~KOLVTranslationOptionInfoEvent() override;
  KOLCEvent* Clone() const override;

  // Assigns the option name to `option` and its value to `value`.
  void GetOptionAndValue(KOLVString& option, KOLVString& value);

 protected:
  KOLVTranslationOptionInfoEvent(const KOLVTranslationOptionInfoEvent& other) = default;

 private:
  KOLVString option_;
  KOLVString value_;
};

#endif
