// One extension of the source files being translated, as the host reports it.
// Built and posted by the host; the payload is copied in on construction and never changes.
#ifndef KOLVSOURCE_FILE_EXTENSION_INFO_EVENT_H
#define KOLVSOURCE_FILE_EXTENSION_INFO_EVENT_H

#include "KOLCEvent.h"
#include "KOLVHostExport.h"
#include "KOLVString.h"

namespace kolv_host {
// The name that every KOLVSourceFileExtensionInfoEvent carries and that listeners test with IsA.
constexpr char kSourceFileExtensionInfoEventName[] = "KOLVSourceFileExtensionInfoEvent";
}  // namespace kolv_host

class KOLVHOST_EXPORT KOLVSourceFileExtensionInfoEvent : public KOLCEvent {
 public:
  // Named "KOLVSourceFileExtensionInfoEvent".
  explicit KOLVSourceFileExtensionInfoEvent(const KOLVString& extension);
  ~KOLVSourceFileExtensionInfoEvent() override;
  KOLCEvent* Clone() const override;

  KOLVString GetFileExtension();

 protected:
  KOLVSourceFileExtensionInfoEvent(const KOLVSourceFileExtensionInfoEvent& other) = default;

 private:
  KOLVString extension_;
};

#endif
