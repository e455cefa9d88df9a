# Cross build for 64-bit Windows with MinGW-w64 (posix thread model, so std::thread and
# std::mutex are available), the programs run under Wine:
#   cmake --preset windows      (or -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake)
# ctest and gtest_discover_tests start every test program through Wine. The build copies
# the GCC runtime DLLs beside the programs (cmake/KOLVWindowsRuntime.cmake), and those of
# the Xerces-C++ that it cross-builds (cmake/KOLVXerces.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KOLV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KOLV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KOLV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KOLV_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KOLV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(KOLV_WINE NAMES wine wine64)
if(KOLV_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KOLV_WINE})
endif()
