// The host's warning, as little of it as every host promises (see KOLVString.h): one static,
// printf-like operation that reports a warning and returns.
#ifndef KOLV_WARNING_EVENT_H
#define KOLV_WARNING_EVENT_H

class KOLVWarningEvent {
 public:
  static void Fire(const char* format, ...);
};

#endif
