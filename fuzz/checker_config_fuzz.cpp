// The checker's config file reader over arbitrary text. A problem always names the file, a NUL
// byte anywhere is never taken for settings, and a UTF-8 byte order mark before the text
// changes nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CheckerConfig.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const CheckerConfig config = CheckerConfig::FromText("cfg", text);
  const std::string& problem = config.Problem();
  kolv_fuzz::Check(problem.empty() || problem.rfind("cfg:", 0) == 0);
  kolv_fuzz::Check(text.find('\0') == std::string::npos || !problem.empty());
  if (text.rfind("\xEF\xBB\xBF", 0) != 0) {
    kolv_fuzz::Check(CheckerConfig::FromText("cfg", "\xEF\xBB\xBF" + text).Problem() == problem);
  }
  FindingFilter filter;
  config.ApplyTo(filter, false);
  return 0;
}
