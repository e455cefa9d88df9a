// Reports that the translator discarded source objects: either a number of them without a type,
// or one object of a given type. Fire builds the event on the caller's stack and posts it on
// the process bus; the payload never changes after construction, and Clone returns a heap copy
// that the caller owns.
#ifndef KOLV_SOURCE_DISCARDED_OBJECT_INFO_EVENT_H
#define KOLV_SOURCE_DISCARDED_OBJECT_INFO_EVENT_H

#include "KOLVObjectInfoEvent.h"
#include "KOLVString.h"
#include "KOLVXMpLantUtilsExport.h"

class KOLVOutputStream;
namespace kolv_objectinfo {
struct TypedFirePath;
}

class KOLVXMPLANTUTILS_EXPORT KOLVSourceDiscardedObjectInfoEvent : public KOLVObjectInfoEvent {
 public:
  // Named "KOLVSourceDiscardedObjectInfoEvent", without a type, standing for `count` objects
  // (kept as given: zero and negative counts are not refused).
  explicit KOLVSourceDiscardedObjectInfoEvent(int count = 1);
  // One object, with `typeText` read as UTF-8 as its type; a null or empty `typeText` means
  // no type.
  explicit KOLVSourceDiscardedObjectInfoEvent(const char* typeText);
  KOLVSourceDiscardedObjectInfoEvent& operator=(const KOLVSourceDiscardedObjectInfoEvent&) = delete;

  // Each posts one event, built as by the constructor with the same argument, on the process
  // bus and destroys it before returning.
  static void Fire(int count);
  static void Fire(const char* typeText);

  // Writes nothing; `stream` may be null.
  void GetFormattedDescription(KOLVOutputStream* stream) override;
  ~KOLVSourceDiscardedObjectInfoEvent() override;
  // A heap copy of the whole event (name and payload); the caller owns it.
  KOLCEvent* Clone() const override;

  // The number of objects the event stands for; 1 for an event built with a type.
  int GetDiscardedObjCount() { return discardedObjCount; }
  // The type, or the empty string when none was given.
  KOLVString GetType() const;
  bool HasType() const { return inPlaceText != nullptr || type.length() > 0; }

 protected:
  KOLVSourceDiscardedObjectInfoEvent(const KOLVSourceDiscardedObjectInfoEvent& other);

 private:
  // Fire's own event for one object of a type: see inPlaceText.
  struct InPlace {};
  KOLVSourceDiscardedObjectInfoEvent(const char* typeText, InPlace);
  friend struct kolv_objectinfo::TypedFirePath;  // the listener's way to inPlaceText

  int discardedObjCount = 1;
  KOLVString type;  // the type given to a constructor; empty when none was, or in Fire's event
  // Fire's type text, read where the caller holds it while the event is posted, so that the
  // listener finds a known type from its bytes and no string is made unless something asks
  // (GetType, a copy). Null in every other event, and when Fire was given no type.
  const char* inPlaceText = nullptr;
};

#endif
