/*
 * Formats printf-style arguments in two passes, then posts the text in an event that lives on the
 * stack.
 */
#include "KOLVWarningEvent.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "KOLCEventBus.h"

namespace {
const char kWarningEventName[] = "KOLVWarningEvent";

// printf-style formatting into a string of exactly the needed size.
std::string Format(const char* format, va_list args) {
  if (format == nullptr)
    return std::string();
  va_list measure;
  // Measuring uses up a va_list, so it gets a copy and args stays fresh for writing.
  va_copy(measure, args);
  const int needed = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (needed <= 0)
    return std::string();
  std::string text(static_cast<std::size_t>(needed), '\0');
  // For "abc", needed is 3 and the limit 4; the terminator lands on the string's own zero.
  std::vsnprintf(&text[0], text.size() + 1, format, args);
  return text;
}
}  // namespace

void KOLVWarningEvent::Fire(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text;
  // Allocation in Format can throw, and va_end must still run.
  try {
    text = Format(format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  KOLVWarningEvent event(KOLVString(text.c_str(), "UTF-8"));
  KOLCEventBus::GetEventBus().PostEvent(event);
}

KOLVWarningEvent::KOLVWarningEvent(const KOLVString& message) : message_(message) {
  SetEventName(kWarningEventName);
}

KOLVWarningEvent::~KOLVWarningEvent() = default;

KOLCEvent* KOLVWarningEvent::Clone() const {
  return new KOLVWarningEvent(*this);
}
