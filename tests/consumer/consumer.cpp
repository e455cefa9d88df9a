// Links the installed library and calls it as a host would: the merge switch with no home
// configured, and one statistics event through the listener. Built with CMake
// (CMakeLists.txt) and with pkg-config alike.
#include <cstdlib>
#include <iostream>
#include <string>

#include "KOLVAdvMergeInitialize.h"
#include "KOLVObjectInfoData.h"
#include "KOLVObjectInfoListener.h"
#include "KOLVSourceCreatedObjectInfoEvent.h"
#include "KOLVXMpLantUtils.h"
#include "KOLVXMpLantUtilsVersion.h"

static_assert(KOLVXMPLANTUTILS_VERSION_MAJOR == 1, "the consumer is written for version 1");

int main() {
  unsetenv("XMpLantHomeOVERRIDE");
  unsetenv("QABInstallPath");
  std::string rulesFile = "unchanged";
  const int merging = KOLVAdvMergeInitialize(rulesFile);

  KOLVObjectInfoListener listener;
  KOLVSourceCreatedObjectInfoEvent::Fire("Pipe");
  KOLVObjectInfoData* data = nullptr;
  listener.GetObjectInfoData(data);
  const unsigned long long types = data->GetSourceCreatedObjectGroupCount();

  const bool ok =
      KOLVXMpLantUtilsModule() == 1 && merging == 0 && rulesFile == "unchanged" && types == 1;
  std::cout << "consumer of KOLVXMpLantUtils " << KOLVXMPLANTUTILS_VERSION << ": merge switch "
            << merging << ", created types " << types << (ok ? ", ok" : ", FAILED") << "\n";
  return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
