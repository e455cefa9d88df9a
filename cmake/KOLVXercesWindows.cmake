# The Windows build's Xerces-C++: Debian ships it for Linux only, so it is cross-built from
# Debian's source package (cmake/build-xerces-windows.sh) into a prefix named after the Xerces
# version and the compiler. The first configure of a build tree builds it; every later one, and
# every build tree that shares KOLV_XERCES_WINDOWS_CACHE, finds the prefix and reuses it. The
# DLL and its licence go beside the programs, where Windows looks for a program's DLLs.
# Included instead of find_package(XercesC).
set(KOLV_XERCES_WINDOWS_VERSION 3.2.4)
set(KOLV_XERCES_WINDOWS_CACHE "${CMAKE_BINARY_DIR}/xerces-c" CACHE PATH
    "Folder of the cross-built Xerces-C++ prefixes, one per version and compiler")

# The compiler names its target, version and thread model; GCC's own version text, which
# Debian's MinGW-w64 compilers end with their thread model, is cut to its numbers.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
                OUTPUT_VARIABLE kolv_machine OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpfullversion
                OUTPUT_VARIABLE kolv_version OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX MATCH "^[0-9.]+" kolv_version "${kolv_version}")
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -v ERROR_VARIABLE kolv_compiler_info)
string(REGEX MATCH "Thread model: ([a-z0-9]+)" kolv_thread_model "${kolv_compiler_info}")
set(kolv_xerces_prefix "${KOLV_XERCES_WINDOWS_CACHE}/xerces-c-${KOLV_XERCES_WINDOWS_VERSION}-\
${kolv_machine}-gcc${kolv_version}-${CMAKE_MATCH_1}")

if(NOT EXISTS "${kolv_xerces_prefix}/cmake/XercesCConfig.cmake")
  get_filename_component(kolv_toolchain "${CMAKE_TOOLCHAIN_FILE}" ABSOLUTE
                         BASE_DIR "${CMAKE_SOURCE_DIR}")
  message(NOTICE "Cross-building Xerces-C++ ${KOLV_XERCES_WINDOWS_VERSION} into "
                 "${kolv_xerces_prefix}")
  string(TIMESTAMP kolv_start "%s")
  execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/build-xerces-windows.sh
                          ${KOLV_XERCES_WINDOWS_VERSION} ${kolv_toolchain} ${kolv_xerces_prefix}
                  RESULT_VARIABLE kolv_result)
  if(NOT kolv_result EQUAL 0)
    message(FATAL_ERROR "The Xerces-C++ cross build failed")
  endif()
  string(TIMESTAMP kolv_end "%s")
  math(EXPR kolv_seconds "${kolv_end} - ${kolv_start}")
  message(NOTICE "Xerces-C++ cross-built in ${kolv_seconds} s")
endif()

# Xerces' own CMake package, which defines XercesC::XercesC as CMake's FindXercesC does.
set(XercesC_DIR "${kolv_xerces_prefix}/cmake" CACHE PATH "The cross-built Xerces-C++" FORCE)
find_package(XercesC ${KOLV_XERCES_WINDOWS_VERSION} EXACT CONFIG REQUIRED)

file(GLOB kolv_xerces_dlls "${kolv_xerces_prefix}/bin/*.dll")
file(COPY ${kolv_xerces_dlls} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
foreach(text IN ITEMS LICENSE NOTICE)
  configure_file("${kolv_xerces_prefix}/share/licenses/xerces-c/${text}"
                 "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/xerces-c-${text}.txt" COPYONLY)
endforeach()
