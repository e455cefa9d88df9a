# Where the installed files are built, and their run paths. The libraries and programs that
# are installed are built into the install layout (build/lib..., build/bin) with their
# installed run path, which names folders relative to the file itself: the library finds
# kolvhost beside it, a program finds both in the library folder (a program's run path does
# not reach the dependencies of the libraries it loads), and kolvhost loads nothing of the
# project and has none. The same run path then holds in the build tree and installed, and
# the build tree never carries the empty entries (read by the loader as the current folder)
# that CMake pads a build run path with when it has to edit it on install.
file(RELATIVE_PATH KOLV_BIN_TO_LIB ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH KOLV_BIN_TO_DATA ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR})

# kolv_install_layout(TARGET): builds TARGET (a library or a program of the project that is
# installed) where it is installed, relative to the build folder, with its installed run path.
function(kolv_install_layout target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(rpath "$ORIGIN/${KOLV_BIN_TO_LIB}")
  elseif(target STREQUAL "kolvhost")
    set(rpath "")
  else()
    set(rpath "$ORIGIN")
  endif()
  # A Xerces-C++ of the build's own (cmake/KOLVXerces.cmake) is found where it was built, as
  # the system's is not the one linked against.
  if(KOLV_XERCES_LIBRARY_DIR)
    list(APPEND rpath "${KOLV_XERCES_LIBRARY_DIR}")
  endif()
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR}
    BUILD_WITH_INSTALL_RPATH ON)
  if(NOT WIN32)
    set_target_properties(${target} PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_BINDIR}
      INSTALL_RPATH "${rpath}")
  endif()
endfunction()
