# Windows looks for a program's DLLs in the program's own folder first, so on Windows every
# program and DLL of the build goes into one folder, together with the MinGW-w64 runtime
# DLLs they need. The runtime stays shared rather than linked statically: linked into each
# module, every DLL would carry its own standard streams and locale facets, and a stream that
# a program hands to kolvhost would not work there.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
# The DLLs carry their Windows names (kolvhost.dll, KOLVXMpLantUtils.dll), without "lib".
set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_IMPORT_LIBRARY_PREFIX "")

if(MINGW)
  foreach(dll IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    # The compiler prints the bare name when it has no such file.
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "MinGW-w64 runtime ${dll} not found")
    endif()
    file(COPY ${path} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  endforeach()
endif()
