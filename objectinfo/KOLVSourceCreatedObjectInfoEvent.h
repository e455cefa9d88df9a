// Reports that the translator created one source object, with the object's type when it has one.
// Fire builds the event on the caller's stack and posts it on the process bus; the payload never
// changes after construction, and Clone returns a heap copy that the caller owns.
#ifndef KOLV_SOURCE_CREATED_OBJECT_INFO_EVENT_H
#define KOLV_SOURCE_CREATED_OBJECT_INFO_EVENT_H

#include "KOLVObjectInfoEvent.h"
#include "KOLVString.h"
#include "KOLVXMpLantUtilsExport.h"

class KOLVOutputStream;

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
  KOLVString GetType() const { return type; }
  bool HasType() const { return type.length() > 0; }

 protected:
  KOLVSourceCreatedObjectInfoEvent(const KOLVSourceCreatedObjectInfoEvent& other);

 private:
  KOLVString type;  // empty exactly when the event has no type
};

#endif
