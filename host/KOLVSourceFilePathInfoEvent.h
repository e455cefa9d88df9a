// The path of the source file being translated, as the host reports it.
// Built and posted by the host; the payload is copied in on construction and never changes.
#ifndef KOLVSOURCE_FILE_PATH_INFO_EVENT_H
#define KOLVSOURCE_FILE_PATH_INFO_EVENT_H

#include "KOLCEvent.h"
#include "KOLVFilePath.h"
#include "KOLVHostExport.h"

namespace kolv_host {
// The name that every KOLVSourceFilePathInfoEvent carries and that listeners test with IsA.
constexpr char kSourceFilePathInfoEventName[] = "KOLVSourceFilePathInfoEvent";
}  // namespace kolv_host

class KOLVHOST_EXPORT KOLVSourceFilePathInfoEvent : public KOLCEvent {
 public:
  // Named "KOLVSourceFilePathInfoEvent".
  explicit KOLVSourceFilePathInfoEvent(const KOLVFilePath& path);
  ~KOLVSourceFilePathInfoEvent() override;
  KOLCEvent* Clone() const override;

  KOLVFilePath GetSourceFilePath();

 protected:
  KOLVSourceFilePathInfoEvent(const KOLVSourceFilePathInfoEvent& other) = default;

 private:
  KOLVFilePath path_;
};

#endif
