// The merge switch's boundary: the decision and its reason come from KOLVMergeSwitch, given no
// reporter, so that nothing is composed for a host; the host sees 1 or 0. No exception crosses
// it: a host translator calls this at its start, and running out of memory while a path is
// composed must not end it.
#include "KOLVAdvMergeInitialize.h"

#include <exception>
#include <utility>

#include "KOLVMergeSwitch.h"

int KOLVAdvMergeInitialize(std::string& rulesFilePath) {
  try {
    KOLVMergeSwitch::Answer answer = KOLVMergeSwitch(nullptr).Decide();
    if (answer.reason != KOLVMergeSwitch::Reason::kOn) {
      return 0;
    }
    // A move cannot fail, so the argument changes only with a result of 1.
    rulesFilePath = std::move(answer.rulesFilePath);
    return 1;
  } catch (const std::exception&) {
    // The allocator's exception (or a string's length error): no path could be composed, so
    // merging is off and the argument is as the caller passed it.
    return 0;
  }
}
