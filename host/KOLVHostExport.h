// Export macro of the host stand-in library (kolvhost). Everything not marked with it stays
// internal to the shared library, since the library is built with hidden default visibility.
#ifndef KOLV_HOST_EXPORT_H
#define KOLV_HOST_EXPORT_H

#if defined(_WIN32)
#if defined(KOLVHOST_BUILDING)
#define KOLVHOST_EXPORT __declspec(dllexport)
#else
#define KOLVHOST_EXPORT __declspec(dllimport)
#endif
#else
#define KOLVHOST_EXPORT __attribute__((visibility("default")))
#endif

#endif
