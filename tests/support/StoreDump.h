// Test helper: every member of a statistics store as one line of text, so that tests compare
// whole stores (what changed, and that nothing else did) in one assertion whose failure shows
// both sides. Failures are listed in order of reason, since the store does not order them.
#ifndef KOLV_TESTS_SUPPORT_STORE_DUMP_H
#define KOLV_TESTS_SUPPORT_STORE_DUMP_H

#include <string>

class KOLVObjectInfoData;

namespace kolv_test {

// With `withTimes` false the two times are left out (for stores that saw timing events).
std::string DumpStore(KOLVObjectInfoData& data, bool withTimes = true);

}  // namespace kolv_test

#endif
