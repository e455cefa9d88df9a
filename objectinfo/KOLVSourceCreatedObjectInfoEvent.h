// Reports that the translator created one source object, with the object's type when it has one.
// Fire builds the event on the caller's stack and posts it on the process bus; the payload never
// changes after construction, and Clone returns a heap copy that the caller owns.
#ifndef KOLV_SOURCE_CREATED_OBJECT_INFO_EVENT_H
#define KOLV_SOURCE_CREATED_OBJECT_INFO_EVENT_H

#include "KOLVObjectInfoEvent.h"
#include "KOLVString.h"
#include "KOLVXMpLantUtilsExport.h"

class KOLVOutputStream;
namespace kolv_objectinfo {
struct TypedFirePath;
}

class KOLVXMPLANTUTILS_EXPORT KOLVSourceCreatedObjectInfoEvent : public KOLVObjectInfoEvent {
 public:
  // Named "KOLVSourceCreatedObjectInfoEvent", without a type.
  KOLVSourceCreatedObjectInfoEvent();
  // With `typeText` read as UTF-8 as the type; a null or empty `typeText` means no type.
  explicit KOLVSourceCreatedObjectInfoEvent(const char* typeText);
  KOLVSourceCreatedObjectInfoEvent& operator=(const KOLVSourceCreatedObjectInfoEvent&) = delete;

  // Each posts one event, built as by the constructor with the same arguments, on the
  // process bus and destroys it before returning.
  static void Fire();
  static void Fire(const char* typeText);

  // Writes nothing; `stream` may be null.
  void GetFormattedDescription(KOLVOutputStream* stream) override;
  ~KOLVSourceCreatedObjectInfoEvent() override;
  // A heap copy of the whole event (name and payload); the caller owns it.
  KOLCEvent* Clone() const override;

  // The type, or the empty string when none was given.
  KOLVString GetType() const;
  bool HasType() const { return inPlaceText != nullptr || type.length() > 0; }

 protected:
  KOLVSourceCreatedObjectInfoEvent(const KOLVSourceCreatedObjectInfoEvent& other);

 private:
  // Fire's own event: see inPlaceText.
  struct InPlace {};
  KOLVSourceCreatedObjectInfoEvent(const char* typeText, InPlace);
  friend struct kolv_objectinfo::TypedFirePath;  // the listener's way to inPlaceText

  KOLVString type;  // the type given to a constructor; empty when none was, or in Fire's event
  // Fire's type text, read where the caller holds it while the event is posted, so that the
  // listener finds a known type from its bytes and no string is made unless something asks
  // (GetType, a copy). Null in every other event, and when Fire was given no type.
  const char* inPlaceText = nullptr;
};

#endif
