// Internal to the library, not installed: what the nine statistics events share. Their names,
// defined once so that the events and the listener use the very same texts (the bus then
// matches the listener's names by address before it compares characters); the type-text rule
// of the typed events; and the one way every event is fired, copied and described.
#ifndef KOLV_OBJECT_INFO_EVENT_TEXT_H
#define KOLV_OBJECT_INFO_EVENT_TEXT_H

#include <utility>

#include "KOLCEventBus.h"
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

// The body of every Fire: one Event built from `args` on this stack, posted on the process bus,
// and destroyed as PostEvent returns or as an exception from it passes.
template <class Event, class... Args>
void PostOnStack(Args&&... args) {
  Event event(std::forward<Args>(args)...);
  KOLCEventBus::GetEventBus().PostEvent(event);
}

}  // namespace kolv_objectinfo

// The members every statistics event defines alike, written once in each event's source file:
// the protected copy, which carries name and payload over; the destructor; the description,
// which writes nothing and may be given a null stream; and Clone, a heap copy of the whole
// event that the caller owns. (Clone needs the protected copy, so it cannot be a function
// outside the class.)
#define KOLV_OBJECTINFO_EVENT_COPY_MEMBERS(Event)                      \
  Event::Event(const Event& other) = default;                          \
  Event::~Event() = default;                                           \
  void Event::GetFormattedDescription(KOLVOutputStream* /*stream*/) {} \
  KOLCEvent* Event::Clone() const {                                    \
    return new Event(*this);                                           \
  }

#endif
