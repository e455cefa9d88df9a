// Windows only. A DLL calls the functions of another DLL through its import table, which the
// loader fills when the DLL is loaded: a program that replaces the global operator new serves
// only its own calls, while every DLL keeps calling the operator new of the C++ runtime DLL.
// RedirectImports points the import table of every module of the process at the program's
// replacements, so that these serve the project's DLLs and Xerces too. Call it once, before
// any other thread runs; it changes the whole process and is never undone.
#ifndef KOLV_TEST_RUNTIME_IMPORT_REDIRECT_H
#define KOLV_TEST_RUNTIME_IMPORT_REDIRECT_H

#include <windows.h>

#include <tlhelp32.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace kolv_test {

// A function that `dll` exports by `name`, and what the callers of it are to call instead.
struct RuntimeImport {
  const char* name;
  void* replacement;
};

// Replaces, in every loaded module that imports them from `dll`, the imports named in
// `imports`. Returns how many import slots it changed.
inline int RedirectImports(const char* dll, std::initializer_list<RuntimeImport> imports) {
  std::vector<HMODULE> modules;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
  if (snapshot == INVALID_HANDLE_VALUE) {
    return 0;
  }
  MODULEENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Module32First(snapshot, &entry); more; more = Module32Next(snapshot, &entry)) {
    modules.push_back(entry.hModule);
  }
  CloseHandle(snapshot);

  int changed = 0;
  for (const HMODULE module : modules) {
    auto* const base = reinterpret_cast<BYTE*>(module);
    const auto* const dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* const nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) {
      continue;
    }
    for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         import->Name != 0; ++import) {
      if (_stricmp(reinterpret_cast<const char*>(base + import->Name), dll) != 0 ||
          import->OriginalFirstThunk == 0) {
        continue;
      }
      // The names of the imports, and beside them the slots that the loader filled.
      auto* name = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
      auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
      for (; name->u1.AddressOfData != 0; ++name, ++slot) {
        if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) {
          continue;
        }
        const auto* byName =
            reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
        for (const RuntimeImport& wanted : imports) {
          if (std::strcmp(reinterpret_cast<const char*>(byName->Name), wanted.name) != 0) {
            continue;
          }
          DWORD protection;
          if (VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE,
                             &protection)) {
            slot->u1.Function = reinterpret_cast<ULONG_PTR>(wanted.replacement);
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, protection, &protection);
            ++changed;
          }
        }
      }
    }
  }
  return changed;
}

}  // namespace kolv_test

#endif
