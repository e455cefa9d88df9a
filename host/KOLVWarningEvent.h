// A warning for the host, posted on the bus under the name "KOLVWarningEvent". The stand-in
// prints nothing itself: hosts and tools that want to show warnings listen for these events
// (KOLVWarningCollector keeps their texts).
#ifndef KOLV_WARNING_EVENT_H
#define KOLV_WARNING_EVENT_H

#include "KOLCEvent.h"
#include "KOLVHostExport.h"
#include "KOLVString.h"

class KOLVHOST_EXPORT KOLVWarningEvent : public KOLCEvent {
 public:
  // Formats the message printf-style (bounded; the text is read as UTF-8) and posts one
  // warning event on the process bus. A null format posts an empty message.
  static void Fire(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 1, 2)))
#endif
      ;

  explicit KOLVWarningEvent(const KOLVString& message);
  ~KOLVWarningEvent() override;
  KOLCEvent* Clone() const override;

  KOLVString GetMessage() const {
    return message_;
  }

 protected:
  KOLVWarningEvent(const KOLVWarningEvent& other) = default;

 private:
  KOLVString message_;
};

#endif
