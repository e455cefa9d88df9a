// The reader of the earlier run's document that --compare takes, over arbitrary bytes in
// memory: a document is read or refused with a reason, never a crash, a deep recursion or a
// leak, and a document it reads compares with itself as unchanged (its lines can only say
// that its items are not listed).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "StatisticsComparison.h"
#include "StatisticsDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const StatisticsDocument document = StatisticsDocument::FromText(text);
    const StatisticsComparison same(document, document);
    kolv_fuzz::Check(same.Count() == 0);
    for (const std::string& line : same.Lines()) {
      kolv_fuzz::Check(line.rfind("items: ", 0) == 0 ||
                       line.find(": items: ") != std::string::npos);
    }
  } catch (const StatisticsDocument::Refused& refused) {
    kolv_fuzz::Check(*refused.what() != '\0');
  }
  return 0;
}
