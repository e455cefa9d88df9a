// Internal to the library, not installed: the names of the nine statistics events, defined
// once so that the events and the listener use the very same texts (the bus then matches the
// listener's names by address before it compares characters), and the type-text rule shared
// by the typed events.
#ifndef KOLV_OBJECT_INFO_EVENT_TEXT_H
#define KOLV_OBJECT_INFO_EVENT_TEXT_H

#include "KOLVString.h"

namespace kolv_objectinfo {

inline constexpr char kSourceCreatedName[] = "KOLVSourceCreatedObjectInfoEvent";
inline constexpr char kSourceRealName[] = "KOLVSourceRealObjectInfoEvent";
inline constexpr char kSourceDiscardedName[] = "KOLVSourceDiscardedObjectInfoEvent";
inline constexpr char kTargetGeometryName[] = "KOLVTargetGeometryObjectInfoEvent";
inline constexpr char kTargetProductName[] = "KOLVTargetProductInfoEvent";
inline constexpr char kTargetProductInstanceName[] = "KOLVTargetProductInstanceInfoEvent";
inline constexpr char kTimeStartName[] = "KOLVTranslationTimeStartEvent";
inline constexpr char kTimeEndName[] = "KOLVTranslationTimeEndEvent";
inline constexpr char kFailureName[] = "KOLVFailureInfoEvent";

// The type of a typed event: a null or empty text means "no type" and gives the empty
// string; any other text is read as UTF-8.
inline KOLVString TypeFromUTF8(const char* type) {
  return (type == nullptr || *type == '\0') ? KOLVString() : KOLVString(type, "UTF-8");
}

}  // namespace kolv_objectinfo

#endif
