#include "KOLVXercesInit.h"

#include <mutex>

#include <xercesc/util/PlatformUtils.hpp>

namespace {
// Xerces counts nested Initialize and Terminate calls, but the counting itself is not
// thread-safe: serialise it.
std::mutex& PlatformMutex() {
  static std::mutex mutex;
  return mutex;
}
}  // namespace

KOLVXercesInit::KOLVXercesInit() {
  std::lock_guard<std::mutex> lock(PlatformMutex());
  xercesc::XMLPlatformUtils::Initialize();
}

KOLVXercesInit::KOLVXercesInit(const KOLVXercesInit& /*other*/) : KOLVXercesInit() {}

KOLVXercesInit::~KOLVXercesInit() {
  std::lock_guard<std::mutex> lock(PlatformMutex());
  xercesc::XMLPlatformUtils::Terminate();
}
