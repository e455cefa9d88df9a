/*
 * Write does not test the stream afterwards; a failed write shows only in the caller's own
 * std::ostream.
 */
#include "KOLVOutputStream.h"

#include <ostream>

KOLVOutputStream::~KOLVOutputStream() = default;

KOLVOutputStream& KOLVOutputStream::Write(const KOLVString& text) {
  out_ << text.ToUTF8();
  return *this;
}
