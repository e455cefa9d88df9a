// The merge switch's boundary: the decision and its reason come from KOLVMergeSwitch, given no
// observer, so that nothing is composed for a host; the host sees 1 or 0.
#include "KOLVAdvMergeInitialize.h"

#include <utility>

#include "KOLVMergeSwitch.h"

int KOLVAdvMergeInitialize(std::string& rulesFilePath) {
  KOLVMergeSwitch::Answer answer = KOLVMergeSwitch(nullptr).Decide();
  if (answer.reason != KOLVMergeSwitch::Reason::kOn) {
    return 0;
  }
  // A move cannot fail: an allocation failure while the path was composed left the argument
  // as it was.
  rulesFilePath = std::move(answer.rulesFilePath);
  return 1;
}
