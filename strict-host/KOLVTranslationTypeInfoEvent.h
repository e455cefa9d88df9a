// An information event that the host fires, as little of it as every host promises (see
// KOLVString.h): its accessor, which gives the kind of translation.
#ifndef KOLVTRANSLATION_TYPE_INFO_EVENT_H
#define KOLVTRANSLATION_TYPE_INFO_EVENT_H

#include "KOLCEvent.h"
#include "KOLVString.h"

class KOLVTranslationTypeInfoEvent : public KOLCEvent {
 public:
  KOLVString GetTranslationType();
};

#endif
