// The library's module function: the host framework calls it after loading the library to
// check that the module is present and of its kind. It has no other effect.
#ifndef KOLV_XMPLANT_UTILS_H
#define KOLV_XMPLANT_UTILS_H

#include "KOLVXMpLantUtilsExport.h"

// Returns 1, always.
extern "C" KOLVXMPLANTUTILS_EXPORT int KOLVXMpLantUtilsModule();

#endif
