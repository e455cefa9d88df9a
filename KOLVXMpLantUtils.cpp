// Entry point of the library. Loading it runs nothing but the constant initialisation of the
// module constants; on Windows the loader is also told that the library does not want to be
// notified of threads being created or ending.
#include "KOLVXMpLantUtils.h"

#if defined(_WIN32)
#include <windows.h>

// Called by the runtime's DLL startup (the image's entry point), which first sets up the
// runtime for this DLL; it looks the function up by its C name.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}
#endif

int KOLVXMpLantUtilsModule() {
  return 1;
}
