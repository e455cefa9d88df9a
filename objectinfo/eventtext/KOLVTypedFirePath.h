// Internal to the library, not installed: the short way of a typed event that Fire posts into
// the listener's store. The event holds the caller's type text in place; the store finds the
// type's count from those bytes. Neither step is part of the classes' interface, so both are
// reached through this friend of the three typed events and the store, which only the
// listener uses.
#ifndef KOLV_TYPED_FIRE_PATH_H
#define KOLV_TYPED_FIRE_PATH_H

#include "KOLVObjectInfoData.h"
#include "KOLVSourceCreatedObjectInfoEvent.h"
#include "KOLVSourceDiscardedObjectInfoEvent.h"
#include "KOLVSourceRealObjectInfoEvent.h"

namespace kolv_objectinfo {

struct TypedFirePath {
  // The type text of an event that Fire built, valid while the event is posted; null for an
  // event without a type and for one built otherwise (a constructor, a copy), whose type is a
  // string.
  template <class Event>
  static const char* InPlaceText(const Event& event) {
    return event.inPlaceText;
  }

  // Add 1 to the type spelled by `text` (not null, not empty) in the matching tally.
  static void IncrementReadMap(KOLVObjectInfoData& data, const char* text) {
    KOLVObjectInfoData::IncrementByText(data.readMap, data.readIndex, text);
  }
  static void IncrementCreateMap(KOLVObjectInfoData& data, const char* text) {
    KOLVObjectInfoData::IncrementByText(data.createMap, data.createIndex, text);
  }
  static void IncrementDiscardMap(KOLVObjectInfoData& data, const char* text) {
    KOLVObjectInfoData::IncrementByText(data.discardMap, data.discardIndex, text);
  }
};

}  // namespace kolv_objectinfo

#endif
