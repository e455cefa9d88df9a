// A text sink that the event framework hands to GetFormattedDescription. It writes to a
// standard stream that the caller owns and that must outlive it.
#ifndef KOLV_OUTPUT_STREAM_H
#define KOLV_OUTPUT_STREAM_H

#include <iosfwd>

#include "KOLVHostExport.h"
#include "KOLVString.h"

class KOLVHOST_EXPORT KOLVOutputStream {
 public:
  explicit KOLVOutputStream(std::ostream& out) : out_(out) {}
  virtual ~KOLVOutputStream();

  // Writes the text as UTF-8; returns the stream for chaining.
  KOLVOutputStream& Write(const KOLVString& text);

 private:
  std::ostream& out_;
};

#endif
