// The merge switch over an arbitrary XmPlant.ini in a temporary XMpLant home. Checked: the
// result is 0 or 1, a 0 leaves the caller's string alone, and a 1 reports a path under the
// home's Filter folder whose file name is a piece of one line of the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "KOLVAdvMergeInitialize.h"

namespace {

std::string home;     // the temporary home, as XMpLantHomeOVERRIDE names it
std::string iniPath;  // its Ini/XmPlant.ini

void Check(bool invariant) {
  if (!invariant)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/kolv-merge-switch-XXXXXX";
  if (mkdtemp(pattern) == nullptr)
    std::abort();
  home = pattern;
  if (std::system(("mkdir -p '" + home + "/Ini'").c_str()) != 0)
    std::abort();
  iniPath = home + "/Ini/XmPlant.ini";
  // Set once, before any call: the switch reads the environment on every call.
  setenv("XMpLantHomeOVERRIDE", home.c_str(), 1);
  unsetenv("QABInstallPath");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(iniPath.c_str(), "wb");
  if (file == nullptr)
    std::abort();
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  const std::string before = "left as it was";
  std::string path = before;
  const int result = KOLVAdvMergeInitialize(path);
  Check(result == 0 || result == 1);
  if (result == 0) {
    Check(path == before);
    return 0;
  }
  const std::string prefix = home + "//Filter/";
  Check(path.compare(0, prefix.size(), prefix) == 0);
  const std::string value = path.substr(prefix.size());
  Check(value.find('\n') == std::string::npos);
  Check(std::string(reinterpret_cast<const char*>(data), size).find(value) != std::string::npos);
  return 0;
}
