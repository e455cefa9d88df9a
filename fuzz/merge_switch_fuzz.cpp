// The merge switch over an arbitrary XmPlant.ini in a temporary XMpLant home. Checked: the
// result is 0 or 1, a 0 leaves the caller's string alone, and a 1 reports a path under the
// home's Filter folder whose file name is a piece of one line of the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "KOLVAdvMergeInitialize.h"

namespace {

std::string home;               // the temporary home, as XMpLantHomeOVERRIDE names it
std::filesystem::path iniPath;  // its Ini/XmPlant.ini

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  home = kolv_fuzz::MakeRunDirectory("kolv-merge-switch").string();
  std::filesystem::create_directory(std::filesystem::path(home) / "Ini");
  iniPath = std::filesystem::path(home) / "Ini" / "XmPlant.ini";
  // Set once, before any call: the switch reads the environment on every call.
  setenv("XMpLantHomeOVERRIDE", home.c_str(), 1);
  unsetenv("QABInstallPath");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kolv_fuzz::WriteInput(iniPath, data, size);

  const std::string before = "left as it was";
  std::string path = before;
  const int result = KOLVAdvMergeInitialize(path);
  kolv_fuzz::Check(result == 0 || result == 1);
  if (result == 0) {
    kolv_fuzz::Check(path == before);
    return 0;
  }
  const std::string prefix = home + "//Filter/";
  kolv_fuzz::Check(path.compare(0, prefix.size(), prefix) == 0);
  const std::string value = path.substr(prefix.size());
  kolv_fuzz::Check(value.find('\n') == std::string::npos);
  kolv_fuzz::Check(std::string(reinterpret_cast<const char*>(data), size).find(value) !=
                   std::string::npos);
  return 0;
}
