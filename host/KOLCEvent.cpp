#include "KOLCEvent.h"

#include <cstring>

KOLCEvent::~KOLCEvent() = default;

void KOLCEvent::GetFormattedDescription(KOLVOutputStream* /*stream*/) {}

bool KOLCEvent::IsTimed() { return false; }

void KOLCEvent::SetEventName(const char* name) {
  name_ = name ? name : "";
  nameLength_ = std::strlen(name_);
}

bool KOLCEvent::IsA(char* name) {
  if (name == nullptr) return false;
  if (name == name_) return true;
  // strncmp stops at the first difference or terminator, so `name` is never read past its end.
  return std::strncmp(name_, name, nameLength_ + 1) == 0;
}
