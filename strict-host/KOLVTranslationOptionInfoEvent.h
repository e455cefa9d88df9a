// An information event that the host fires, as little of it as every host promises (see
// KOLVString.h): its accessor, which gives the option and its value, both filled.
#ifndef KOLVTRANSLATION_OPTION_INFO_EVENT_H
#define KOLVTRANSLATION_OPTION_INFO_EVENT_H

#include "KOLCEvent.h"
#include "KOLVString.h"

class KOLVTranslationOptionInfoEvent : public KOLCEvent {
 public:
  void GetOptionAndValue(KOLVString& option, KOLVString& value);
};

#endif
