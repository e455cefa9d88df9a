# The Xerces-C++ the rules-file reader is built against, as the imported target
# XercesC::XercesC. Natively, the system's (Debian: libxerces-c-dev, XMLCh char16_t), unless
# KOLV_XERCES_XMLCH_TYPE names an XMLCh type: then, as always for Windows (Debian ships Xerces
# for Linux only, and a Windows host's Xerces may well have XMLCh wchar_t), Xerces-C++ is built
# from Debian's source package (cmake/build-xerces.sh) with that XMLCh type, into a prefix named
# after the Xerces version, the compiler and the XMLCh type. The first configure of a build tree
# builds it; every later one, and every build tree that shares KOLV_XERCES_CACHE, finds the
# prefix and reuses it.
if(WIN32)
  set(kolv_xmlch_default wchar_t)
else()
  set(kolv_xmlch_default "")
endif()
set(KOLV_XERCES_XMLCH_TYPE "${kolv_xmlch_default}" CACHE STRING
    "XMLCh type of a Xerces-C++ built from Debian's source package (char16_t, uint16_t, or \
wchar_t on Windows); empty: the system's Xerces-C++")
if(KOLV_XERCES_XMLCH_TYPE STREQUAL "")
  find_package(XercesC 3 REQUIRED)
  return()
endif()

set(KOLV_XERCES_VERSION 3.2.4)
set(KOLV_XERCES_CACHE "${CMAKE_BINARY_DIR}/xerces-c" CACHE PATH
    "Folder of the Xerces-C++ prefixes built from source, one per version, compiler and XMLCh type")

# The compiler names its target, version and thread model; GCC's own version text, which
# Debian's MinGW-w64 compilers end with their thread model, is cut to its numbers.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
                OUTPUT_VARIABLE kolv_machine OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpfullversion
                OUTPUT_VARIABLE kolv_version OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX MATCH "^[0-9.]+" kolv_version "${kolv_version}")
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -v ERROR_VARIABLE kolv_compiler_info)
string(REGEX MATCH "Thread model: ([a-z0-9]+)" kolv_thread_model "${kolv_compiler_info}")
set(kolv_xerces_prefix "${KOLV_XERCES_CACHE}/xerces-c-${KOLV_XERCES_VERSION}-${kolv_machine}-\
gcc${kolv_version}-${CMAKE_MATCH_1}-xmlch-${KOLV_XERCES_XMLCH_TYPE}")

# The prefix appears only once its build has succeeded (cmake/build-xerces.sh).
if(NOT IS_DIRECTORY "${kolv_xerces_prefix}")
  # What differs between the platforms: the toolchain of the cross build, and Windows' own
  # transcoder and file manager; natively GNU iconv, as Debian's own package transcodes.
  if(CMAKE_CROSSCOMPILING)
    get_filename_component(kolv_toolchain "${CMAKE_TOOLCHAIN_FILE}" ABSOLUTE
                           BASE_DIR "${CMAKE_SOURCE_DIR}")
    set(kolv_xerces_options -DCMAKE_TOOLCHAIN_FILE=${kolv_toolchain})
  endif()
  if(WIN32)
    list(APPEND kolv_xerces_options -Dtranscoder=windows -Dfile-manager=windows)
  else()
    list(APPEND kolv_xerces_options -Dtranscoder=gnuiconv -Dfile-manager=POSIX)
  endif()
  message(NOTICE "Building Xerces-C++ ${KOLV_XERCES_VERSION} with XMLCh "
                 "${KOLV_XERCES_XMLCH_TYPE} into ${kolv_xerces_prefix}")
  string(TIMESTAMP kolv_start "%s")
  execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/build-xerces.sh ${KOLV_XERCES_VERSION}
                          ${kolv_xerces_prefix} ${kolv_xerces_options}
                          -Dxmlch-type=${KOLV_XERCES_XMLCH_TYPE}
                  RESULT_VARIABLE kolv_result)
  if(NOT kolv_result EQUAL 0)
    message(FATAL_ERROR "The Xerces-C++ build failed")
  endif()
  string(TIMESTAMP kolv_end "%s")
  math(EXPR kolv_seconds "${kolv_end} - ${kolv_start}")
  message(NOTICE "Xerces-C++ built in ${kolv_seconds} s")
endif()

# The prefix's own word on its XMLCh type, so that a prefix made otherwise is never taken for
# the one asked for.
file(STRINGS "${kolv_xerces_prefix}/include/xercesc/util/Xerces_autoconf_config.hpp"
     kolv_xmlch_line REGEX "^#define[ \t]+XERCES_XMLCH_T[ \t]")
string(REGEX REPLACE "^#define[ \t]+XERCES_XMLCH_T[ \t]+" "" kolv_xmlch "${kolv_xmlch_line}")
string(STRIP "${kolv_xmlch}" kolv_xmlch)
if(NOT kolv_xmlch STREQUAL KOLV_XERCES_XMLCH_TYPE)
  message(FATAL_ERROR "${kolv_xerces_prefix} has XMLCh ${kolv_xmlch}, not "
                      "${KOLV_XERCES_XMLCH_TYPE}: remove it to have it built again")
endif()

# Xerces' own CMake package, which defines XercesC::XercesC as CMake's FindXercesC does; it is
# in cmake/ for Windows, in the library folder elsewhere. Named directly, as a cross build's
# package search looks in the target's root only.
file(GLOB_RECURSE kolv_xerces_config "${kolv_xerces_prefix}/*/XercesCConfig.cmake")
get_filename_component(kolv_xerces_config "${kolv_xerces_config}" DIRECTORY)
set(XercesC_DIR "${kolv_xerces_config}" CACHE PATH "The Xerces-C++ built from source" FORCE)
find_package(XercesC ${KOLV_XERCES_VERSION} EXACT CONFIG REQUIRED)

if(WIN32)
  # Its DLL and licence go beside the programs, where Windows looks for a program's DLLs.
  file(GLOB kolv_xerces_dlls "${kolv_xerces_prefix}/bin/*.dll")
  file(COPY ${kolv_xerces_dlls} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  foreach(text IN ITEMS LICENSE NOTICE)
    configure_file("${kolv_xerces_prefix}/share/licenses/xerces-c/${text}"
                   "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/xerces-c-${text}.txt" COPYONLY)
  endforeach()
else()
  # The programs and libraries built with their installed run path (KOLVRunPath.cmake) get
  # this prefix's library folder after it: the system's Xerces-C++ of the same soname has
  # another XMLCh, so none of its symbols would match.
  set(KOLV_XERCES_LIBRARY_DIR "${kolv_xerces_prefix}/lib")
endif()
