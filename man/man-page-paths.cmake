# Puts the folder of the installed sample home into a manual page that its maker wrote with
# @EXAMPLES@ in its place (man/md-to-man.sh and man/help-to-man.sh, --examples @EXAMPLES@), so
# that one page serves whatever prefix it is installed under:
#   cmake -DIN=PAGE.in -DOUT=PAGE -DEXAMPLES=DIR -P man-page-paths.cmake
# or, included, kolv_man_page_paths(IN OUT EXAMPLES). DIR is escaped for roff, and may break
# after each slash, as the makers let every other path.
function(kolv_man_page_paths in out examples)
  string(REPLACE "\\" "\\e" examples "${examples}")
  string(REPLACE "-" "\\-" examples "${examples}")
  string(REPLACE "/" "/\\:" examples "${examples}")
  file(READ ${in} text)
  # Spelt in parts: CMake would read the stand-in whole as a reference to a variable.
  string(CONCAT stand_in "@" "EXAMPLES" "@")
  string(REPLACE "${stand_in}" "${examples}" text "${text}")
  file(WRITE ${out} "${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  kolv_man_page_paths(${IN} ${OUT} ${EXAMPLES})
endif()

# Installs the manual page of the template IN (PAGE.SECTION.in) under CMAKE_INSTALL_PREFIX as
# the install step has it (cmake --install --prefix, CPack's packaging prefix), gzipped with
# GZIP: DATADIR and MANDIR are GNUInstallDirs' folders, relative to the prefix or absolute.
function(kolv_install_man_page in datadir mandir gzip)
  get_filename_component(page ${in} NAME_WLE)
  string(REGEX REPLACE "^.*\\." "" section ${page})
  foreach(dir IN ITEMS datadir mandir)
    if(NOT IS_ABSOLUTE "${${dir}}")
      set(${dir} ${CMAKE_INSTALL_PREFIX}/${${dir}})
    endif()
  endforeach()
  set(staging ${in}.install)
  file(MAKE_DIRECTORY ${staging})
  kolv_man_page_paths(${in} ${staging}/${page} ${datadir}/KOLVXMpLantUtils/examples)
  execute_process(COMMAND ${gzip} -9nc ${page} OUTPUT_FILE ${page}.gz WORKING_DIRECTORY ${staging}
                  COMMAND_ERROR_IS_FATAL ANY)
  file(INSTALL DESTINATION ${mandir}/man${section} TYPE FILE FILES ${staging}/${page}.gz)
endfunction()
