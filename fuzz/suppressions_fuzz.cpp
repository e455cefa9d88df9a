// The checker's scan for suppression comments over arbitrary text, behind a directive that
// turns a code off for the whole file: whatever follows, that code stays off everywhere, and
// the scan ends within the per-input time however many comments and tags a line holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "SourceText.h"
#include "Suppressions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = "<!-- xmplant-rules: disable-file=fuzz-code -->\n" +
                           std::string(reinterpret_cast<const char*>(data), size);
  const Suppressions suppressions = Suppressions::Of(SourceText::Of(text));
  KOLVAdvMergeFinding finding;
  finding.code = "fuzz-code";
  finding.line = 2;
  finding.column = 1 + size % 7;
  kolv_fuzz::Check(suppressions.Covers(finding));
  return 0;
}
