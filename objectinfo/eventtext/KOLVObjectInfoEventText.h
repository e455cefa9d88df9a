// Internal to the library, not installed: what the nine statistics events share. Their names,
// defined once so that the events and the listener use the very same texts (the bus then
// matches the listener's names by address before it compares characters); the type-text rules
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

// The text a typed event built by Fire reads in place: null for "no type" (a null or empty
// text), else the caller's text, which lives as long as the Fire call that posts the event.
inline const char* InPlaceText(const char* type) {
  return (type == nullptr || *type == '\0') ? nullptr : type;
}

// The type of a typed event: the one made from its in-place text when it has one (Fire's own
// event), else the string it holds.
inline KOLVString TypeOf(const char* inPlaceText, const KOLVString& type) {
  return inPlaceText != nullptr ? KOLVString(inPlaceText, "UTF-8") : type;
}

// The type an event constructor stores: a null or empty text means "no type" and gives the
// empty string; any other text is read as UTF-8.
inline KOLVString TypeFromUTF8(const char* type) {
  return TypeOf(InPlaceText(type), KOLVString());
}

// Posts `event` on the process bus; any result is ignored.
inline void Post(KOLCEvent& event) {
  KOLCEventBus::GetEventBus().PostEvent(event);
}

// The body of every Fire: one Event built from `args` on this stack, posted on the process bus,
// and destroyed as PostEvent returns or as an exception from it passes.
template <class Event, class... Args>
void PostOnStack(Args&&... args) {
  Event event(std::forward<Args>(args)...);
  Post(event);
}

}  // namespace kolv_objectinfo

// The members every statistics event defines alike, written once in each event's source file:
// the destructor; the description, which writes nothing and may be given a null stream; and
// Clone, a heap copy of the whole event that the caller owns. (Clone needs the protected copy,
// so it cannot be a function outside the class.)
#define KOLV_OBJECTINFO_EVENT_MEMBERS(Event)                           \
  Event::~Event() = default;                                           \
  void Event::GetFormattedDescription(KOLVOutputStream* /*stream*/) {} \
  KOLCEvent* Event::Clone() const {                                    \
    return new Event(*this);                                           \
  }

// What the three typed events define alike: the constructor of Fire's own event, which
// reads the caller's type text in place (inline: only Fire calls it, and so not through the
// library's symbol table); Fire with a type text; and GetType, which makes the string of an
// in-place text only when asked.
#define KOLV_OBJECTINFO_TYPED_EVENT_MEMBERS(Event, eventName) \
  inline Event::Event(const char* typeText, InPlace)          \
      : inPlaceText(kolv_objectinfo::InPlaceText(typeText)) { \
    SetEventName(eventName);                                  \
  }                                                           \
  void Event::Fire(const char* typeText) {                    \
    Event event(typeText, InPlace{});                         \
    kolv_objectinfo::Post(event);                             \
  }                                                           \
  KOLVString Event::GetType() const {                         \
    return kolv_objectinfo::TypeOf(inPlaceText, type);        \
  }

// The same with the protected copy that carries name and payload over as they are: for the
// events whose fields all own what they hold.
#define KOLV_OBJECTINFO_EVENT_COPY_MEMBERS(Event) \
  Event::Event(const Event& other) = default;     \
  KOLV_OBJECTINFO_EVENT_MEMBERS(Event)

#endif
