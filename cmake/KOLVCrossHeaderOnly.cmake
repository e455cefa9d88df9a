# Header-only libraries that Debian installs for Linux (nlohmann-json, CLI11) serve a cross build as
# they are, but their CMake packages name /usr/include, whose C library headers must never
# reach a Windows compiler. So a root of the build tree holds only what they consist of: a link
# to each one's own header folder and a copy of its CMake package, which computes its include
# folder from where it lies and so names the root's include folder instead.
set(kolv_header_only_root "${CMAKE_BINARY_DIR}/header-only")

# kolv_cross_header_only(PACKAGE HEADER_FOLDER): PACKAGE as find_package names it, found in
# /usr/share/cmake/PACKAGE; HEADER_FOLDER the folder of /usr/include that holds its headers.
# A package that is not installed is left out, for find_package to report where it is needed.
function(kolv_cross_header_only package header_folder)
  set(cmake_dir /usr/share/cmake/${package})
  if(NOT EXISTS ${cmake_dir}/${package}Config.cmake OR NOT EXISTS /usr/include/${header_folder})
    return()
  endif()
  file(MAKE_DIRECTORY ${kolv_header_only_root}/include)
  file(CREATE_LINK /usr/include/${header_folder} ${kolv_header_only_root}/include/${header_folder}
       SYMBOLIC)
  file(GLOB package_files ${cmake_dir}/*.cmake)
  file(COPY ${package_files} DESTINATION ${kolv_header_only_root}/share/cmake/${package})
endfunction()

kolv_cross_header_only(nlohmann_json nlohmann)
kolv_cross_header_only(CLI11 CLI)
list(APPEND CMAKE_FIND_ROOT_PATH "${kolv_header_only_root}")
