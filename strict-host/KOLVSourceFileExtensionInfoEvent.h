// An information event that the host fires, as little of it as every host promises (see
// KOLVString.h): its accessor, which gives the source file's extension.
#ifndef KOLVSOURCE_FILE_EXTENSION_INFO_EVENT_H
#define KOLVSOURCE_FILE_EXTENSION_INFO_EVENT_H

#include "KOLCEvent.h"
#include "KOLVString.h"

class KOLVSourceFileExtensionInfoEvent : public KOLCEvent {
 public:
  KOLVString GetFileExtension();
};

#endif
