// The four information events that the host posts about a translation.
#include "KOLVSourceFileExtensionInfoEvent.h"
#include "KOLVSourceFilePathInfoEvent.h"
#include "KOLVTranslationOptionInfoEvent.h"
#include "KOLVTranslationTypeInfoEvent.h"

KOLVTranslationOptionInfoEvent::KOLVTranslationOptionInfoEvent(const KOLVString& option,
                                                               const KOLVString& value)
    : option_(option), value_(value) {
  // Until this call the base holds the empty text as name, so IsA would fail for every non-empty
  // name a listener tests.
  SetEventName(kolv_host::kTranslationOptionInfoEventName);
}
KOLVTranslationOptionInfoEvent::~KOLVTranslationOptionInfoEvent() = default;
// The copy constructor carries over the name pointer and both texts; the caller owns the result
// and deletes it.
KOLCEvent* KOLVTranslationOptionInfoEvent::Clone() const {
  return new KOLVTranslationOptionInfoEvent(*this);
}
// Overwrites both arguments, option first; if one object is passed for both, it ends up holding
// the value.
void KOLVTranslationOptionInfoEvent::GetOptionAndValue(KOLVString& option, KOLVString& value) {
  option = option_;
  value = value_;
}

KOLVSourceFileExtensionInfoEvent::KOLVSourceFileExtensionInfoEvent(const KOLVString& extension)
    : extension_(extension) {
  // The base keeps only the pointer, which is sound because this constant array has static storage
  // and outlives the event and its clones.
  SetEventName(kolv_host::kSourceFileExtensionInfoEventName);
}
KOLVSourceFileExtensionInfoEvent::~KOLVSourceFileExtensionInfoEvent() = default;
KOLCEvent* KOLVSourceFileExtensionInfoEvent::Clone() const {
  return new KOLVSourceFileExtensionInfoEvent(*this);
}
KOLVString KOLVSourceFileExtensionInfoEvent::GetFileExtension() {
  return extension_;
}

KOLVTranslationTypeInfoEvent::KOLVTranslationTypeInfoEvent(const KOLVString& type) : type_(type) {
  SetEventName(kolv_host::kTranslationTypeInfoEventName);
}
KOLVTranslationTypeInfoEvent::~KOLVTranslationTypeInfoEvent() = default;
// Each class makes its own copy, since a caller holding only a KOLCEvent cannot name the type to
// copy with its payload.
KOLCEvent* KOLVTranslationTypeInfoEvent::Clone() const {
  return new KOLVTranslationTypeInfoEvent(*this);
}
KOLVString KOLVTranslationTypeInfoEvent::GetTranslationType() {
  return type_;
}

KOLVSourceFilePathInfoEvent::KOLVSourceFilePathInfoEvent(const KOLVFilePath& path) : path_(path) {
  SetEventName(kolv_host::kSourceFilePathInfoEventName);
}
KOLVSourceFilePathInfoEvent::~KOLVSourceFilePathInfoEvent() = default;
KOLCEvent* KOLVSourceFilePathInfoEvent::Clone() const {
  return new KOLVSourceFilePathInfoEvent(*this);
}
// Returned by value, so a listener can keep the path after HandleEvent returns, when the event
// itself may no longer be used.
KOLVFilePath KOLVSourceFilePathInfoEvent::GetSourceFilePath() {
  return path_;
}
