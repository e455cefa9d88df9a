// An information event that the host fires, as little of it as every host promises (see
// KOLVString.h): its accessor, which gives the source file's path.
#ifndef KOLVSOURCE_FILE_PATH_INFO_EVENT_H
#define KOLVSOURCE_FILE_PATH_INFO_EVENT_H

#include "KOLCEvent.h"
#include "KOLVFilePath.h"

class KOLVSourceFilePathInfoEvent : public KOLCEvent {
 public:
  KOLVFilePath GetSourceFilePath();
};

#endif
