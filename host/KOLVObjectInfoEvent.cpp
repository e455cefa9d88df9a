#include "KOLVObjectInfoEvent.h"

KOLVObjectInfoEvent::~KOLVObjectInfoEvent() = default;
