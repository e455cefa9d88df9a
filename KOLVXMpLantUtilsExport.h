// Export macro of the library. The library is built with hidden default visibility: only
// what carries this macro (the exported classes and the two free functions) is visible. On
// Windows a program that links the library's code statically (the project's own programs on
// kolv_internal_static, which defines KOLVXMPLANTUTILS_STATIC) declares it without dllimport,
// since there is no DLL to import it from.
#ifndef KOLV_XMPLANT_UTILS_EXPORT_H
#define KOLV_XMPLANT_UTILS_EXPORT_H

#if defined(_WIN32)
#if defined(KOLVXMPLANTUTILS_BUILDING)
#define KOLVXMPLANTUTILS_EXPORT __declspec(dllexport)
#elif defined(KOLVXMPLANTUTILS_STATIC)
#define KOLVXMPLANTUTILS_EXPORT
#else
#define KOLVXMPLANTUTILS_EXPORT __declspec(dllimport)
#endif
#else
#define KOLVXMPLANTUTILS_EXPORT __attribute__((visibility("default")))
#endif

#endif
