# Install rules, in three components: Runtime (the two shared libraries), Development
# (headers, the CMake package, pkg-config files, the unversioned library links) and Tools
# (tools/CMakeLists.txt). The public headers of every folder go into one include folder.
include(CMakePackageConfigHelpers)

install(TARGETS KOLVXMpLantUtils kolvhost EXPORT KOLVXMpLantUtilsTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
                NAMELINK_COMPONENT Development
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
        FILE_SET HEADERS DESTINATION ${KOLV_INSTALL_INCLUDEDIR} COMPONENT Development
        FILE_SET generated_headers DESTINATION ${KOLV_INSTALL_INCLUDEDIR} COMPONENT Development)
# The concerns' public headers; their objects are inside the library.
install(TARGETS kolv_merge kolv_objectinfo
        FILE_SET HEADERS DESTINATION ${KOLV_INSTALL_INCLUDEDIR} COMPONENT Development)

set(KOLV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/KOLVXMpLantUtils)
install(EXPORT KOLVXMpLantUtilsTargets NAMESPACE KOLVXMpLantUtils::
        DESTINATION ${KOLV_CMAKE_DIR} COMPONENT Development)
configure_package_config_file(KOLVXMpLantUtilsConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/KOLVXMpLantUtilsConfig.cmake INSTALL_DESTINATION ${KOLV_CMAKE_DIR})
# The SOVERSION is the major version: a consumer asking for 1.x takes any 1.y.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/KOLVXMpLantUtilsConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/KOLVXMpLantUtilsConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/KOLVXMpLantUtilsConfigVersion.cmake
        DESTINATION ${KOLV_CMAKE_DIR} COMPONENT Development)

include(cmake/KOLVPackage.cmake)
