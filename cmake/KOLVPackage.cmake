# What the packages carry beside the libraries, headers and tools: pkg-config files, the
# licence and the docs, the tools' manual pages, and the Debian packages made by CPack:
#   libkolvxmplantutils1     Runtime: the two shared libraries and their SONAME links
#   libkolvxmplantutils-dev  Development: headers, CMake package, pkg-config files, links
#   xmplant-tools            Tools: both tools, their manual pages, the sample home and model
# Each package has its copyright file and changelog in share/doc/<package>/, as Debian
# expects; the licence and the docs go with the development files.
set(KOLV_DEBIAN_RUNTIME libkolvxmplantutils${PROJECT_VERSION_MAJOR})
set(KOLV_DEBIAN_DEVELOPMENT libkolvxmplantutils-dev)
set(KOLV_DEBIAN_TOOLS xmplant-tools)
set(KOLV_DEBIAN_RELEASE 1)
set(KOLV_DEBIAN_VERSION ${PROJECT_VERSION}-${KOLV_DEBIAN_RELEASE})
set(KOLV_PACKAGE_CONTACT "KOLVXMpLantUtils maintainers <maintainers@kolvxmplantutils.example>")
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${PROJECT_BINARY_DIR}/packaging)

# pkg-config: relocatable, the prefix found from the .pc file's own folder.
set(KOLV_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH KOLV_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" KOLV_PC_TO_PREFIX "${KOLV_PC_TO_PREFIX}")
set(KOLV_HOST_PC_REQUIRES "")
if(KOLV_WITH_XERCES)
  set(KOLV_HOST_PC_REQUIRES "xerces-c >= 3")
endif()
foreach(pc IN ITEMS KOLVXMpLantUtils kolvhost)
  configure_file(${packaging}/pkg-config/${pc}.pc.in ${generated}/${pc}.pc @ONLY)
  install(FILES ${generated}/${pc}.pc DESTINATION ${KOLV_PC_DIR} COMPONENT Development)
endforeach()

# The licence and the docs.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Development)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
        COMPONENT Development)

# Debian's copyright file and changelog of each package, the changelog compressed as
# Debian wants it (gzip -9, no name or time stamp inside, so the same sources give the same
# bytes).
find_program(KOLV_GZIP gzip REQUIRED)
configure_file(${packaging}/debian/copyright.in ${generated}/copyright @ONLY)
set(CPACK_PACKAGE_CONTACT ${KOLV_PACKAGE_CONTACT})
configure_file(${packaging}/debian/changelog.in ${generated}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${generated}/changelog.Debian.gz
  COMMAND ${KOLV_GZIP} -9nc changelog.Debian > changelog.Debian.gz
  DEPENDS ${generated}/changelog.Debian WORKING_DIRECTORY ${generated} VERBATIM)
set(package_docs ${generated}/changelog.Debian.gz)

# Manual pages: the tools' from their --help (man/help-to-man.sh) with their own sections
# (man/TOOL.sections) and the finding codes of the docs' tables, so that they never differ; the
# formats' from their pages of docs/ (man/md-to-man.sh), in section 5, with the tools, so
# that a rule author who installs the tools alone has the reference. A mention of a page of
# docs/ becomes a reference to the manual page that holds it, and the paths of the sample home
# are those of the prefix the page is installed under (man/man-page-paths.cmake): each page is
# made once with a stand-in for them (PAGE.SECTION.in), then written for CMAKE_INSTALL_PREFIX
# into the build (PAGE.SECTION, which the tests check) and, by the install step, for the
# prefix it installs to.
set(KOLV_MAN_REFERENCES
    "xmplant-demo(1)" "xmplant-rules(1)" "XmPlant.ini(5)" "xmplant-rules-file(5)")
set(KOLV_MAN_OPTIONS --examples @EXAMPLES@ --page "rules-file.md=xmplant-rules-file(5)"
    --page "configuration.md=XmPlant.ini(5)" --page "statistics-json.md=xmplant-demo(1)")
set(KOLV_MAN_PATHS ${PROJECT_SOURCE_DIR}/man/man-page-paths.cmake)
# kolv_add_man_page(PAGE SECTION MAKER SOURCE SUMMARY [ARGUMENT...] DEPENDS FILE... [CHECK
# PROGRAM]): runs the maker (a script of man/) on SOURCE (a program or a page of docs/) with
# the page's name, summary, version, date, the other pages and the arguments, installs the
# page gzipped with the tools, and checks it (tests/man_pages.sh; with CHECK, against PROGRAM
# --help).
function(kolv_add_man_page page section maker source summary)
  cmake_parse_arguments(arg "" "CHECK" "DEPENDS" ${ARGN})
  set(out ${generated}/${page}.${section})
  set(others ${KOLV_MAN_REFERENCES})
  list(REMOVE_ITEM others "${page}(${section})")
  string(JOIN " " others ${others})
  add_custom_command(OUTPUT ${out}.in ${out}
    COMMAND sh ${PROJECT_SOURCE_DIR}/man/${maker} ${KOLV_MAN_OPTIONS} ${source} ${page}
            ${summary} ${PROJECT_VERSION} ${KOLV_MAN_DATE} ${others} ${arg_UNPARSED_ARGUMENTS}
            > ${out}.in
    COMMAND ${CMAKE_COMMAND} -DIN=${out}.in -DOUT=${out}
            -DEXAMPLES=${CMAKE_INSTALL_FULL_DATADIR}/KOLVXMpLantUtils/examples -P ${KOLV_MAN_PATHS}
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${maker} ${PROJECT_SOURCE_DIR}/man/md-to-man.sh
            ${KOLV_MAN_PATHS} ${arg_DEPENDS}
    WORKING_DIRECTORY ${generated} VERBATIM)
  set_property(GLOBAL APPEND PROPERTY KOLV_MAN_PAGES ${out})
  install(CODE "include(\"${KOLV_MAN_PATHS}\")
    kolv_install_man_page(\"${out}.in\" \"${CMAKE_INSTALL_DATADIR}\" \"${CMAKE_INSTALL_MANDIR}\"
                          \"${KOLV_GZIP}\")" COMPONENT Tools)
  if(KOLV_TESTING)
    set(check "")
    if(arg_CHECK)
      set(check $<TARGET_FILE:${arg_CHECK}>)
    endif()
    add_test(NAME ManPage.${page} COMMAND sh ${PROJECT_SOURCE_DIR}/tests/man_pages.sh ${out} ${check})
  endif()
endfunction()

if(TARGET xmplant-rules AND TARGET xmplant-demo)
  string(TIMESTAMP KOLV_MAN_DATE "%Y-%m-%d" UTC)
  set(docs ${PROJECT_SOURCE_DIR}/docs)
  set(man ${PROJECT_SOURCE_DIR}/man)
  kolv_add_man_page(xmplant-rules 1 help-to-man.sh $<TARGET_FILE:xmplant-rules>
    "check advanced merge rules files and the rules file in effect"
    ${man}/xmplant-rules.sections ${docs}/rules-file.md ${docs}/configuration.md
    DEPENDS xmplant-rules ${man}/xmplant-rules.sections ${docs}/rules-file.md
            ${docs}/configuration.md
    CHECK xmplant-rules)
  kolv_add_man_page(xmplant-demo 1 help-to-man.sh $<TARGET_FILE:xmplant-demo>
    "simulated XMpLant translation with the statistics it yields" ${man}/xmplant-demo.sections
    DEPENDS xmplant-demo ${man}/xmplant-demo.sections
    CHECK xmplant-demo)
  kolv_add_man_page(xmplant-rules-file 5 md-to-man.sh ${docs}/rules-file.md
    "advanced merge rules file of an XMpLant home"
    DEPENDS ${docs}/rules-file.md)
  kolv_add_man_page(XmPlant.ini 5 md-to-man.sh ${docs}/configuration.md
    "XMpLant home, XmPlant.ini and the advanced merging switch"
    DEPENDS ${docs}/configuration.md)
  get_property(pages GLOBAL PROPERTY KOLV_MAN_PAGES)
  add_custom_target(kolv_man_pages ALL DEPENDS ${pages})
  if(KOLV_TESTING)
    add_test(NAME ManPages.Installed
             COMMAND sh ${PROJECT_SOURCE_DIR}/tests/man_pages.sh --installed ${PROJECT_BINARY_DIR})
  endif()
endif()
add_custom_target(kolv_package_docs ALL DEPENDS ${package_docs})

foreach(component IN ITEMS Runtime Development Tools)
  string(TOUPPER ${component} upper)
  install(FILES ${generated}/copyright ${generated}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${KOLV_DEBIAN_${upper}} COMPONENT ${component})
endforeach()

# CPack: one Debian package per component.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kolvxmplantutils)
set(CPACK_PACKAGE_VENDOR "The KOLVXMpLantUtils authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each component's description starts with its own synopsis line: no common one before it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL Runtime Development Tools)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KOLV_DEBIAN_RELEASE})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# The tools find the runtime package's libraries in the staging tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR})

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${KOLV_DEBIAN_RUNTIME})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${packaging}/debian/triggers)
# The trigger runs ldconfig; the scripts CPack adds for it are taken out again.
set(CPACK_POST_BUILD_SCRIPTS ${packaging}/debian/drop-ldconfig-scripts.cmake)
set(CPACK_KOLV_DEBIAN_RUNTIME ${KOLV_DEBIAN_RUNTIME})
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
    "Advanced merge rules and translation statistics for XMpLant translators
The shared library that an XMpLant data translator loads: it finds the
XMpLant home, decides whether advanced merging is on and loads the merge
rules file, and it collects the statistics of a translation from the events
the translator fires. With it comes libkolvhost, a small stand-in for the
host platform (strings, paths, event bus).")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${KOLV_DEBIAN_DEVELOPMENT})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "${KOLV_DEBIAN_RUNTIME} (= ${KOLV_DEBIAN_VERSION}), libxerces-c-dev")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "Development files of KOLVXMpLantUtils
Headers, the CMake package (find_package(KOLVXMpLantUtils CONFIG)), pkg-
config files (KOLVXMpLantUtils, kolvhost) and the documentation for host
integrators and rule authors.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME ${KOLV_DEBIAN_TOOLS})
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "${KOLV_DEBIAN_RUNTIME} (= ${KOLV_DEBIAN_VERSION})")
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
    "Tools for XMpLant advanced merge rules and translation statistics
xmplant-rules checks advanced merge rules files and shows which rules a home
or a file yields; xmplant-demo runs a simulated translation of a sample
plant model and hands its statistics out as a report, JSON, CSV or an HTML
page. With the sample XMpLant home and model.")
include(CPack)

# The packages of this build, checked with lintian (tests/debian_packages.sh). A build against
# a Xerces-C++ of its own (cmake/KOLVXerces.cmake) makes no packages worth checking: they
# would depend on Debian's Xerces-C++, whose XMLCh is another type, and their programs and
# libraries carry the run path of the build's own.
find_program(KOLV_LINTIAN lintian)
find_program(KOLV_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KOLV_TESTING AND NOT KOLV_XERCES_XMLCH_TYPE STREQUAL "")
  message(STATUS "Xerces-C++ built from source: the Debian packages are not checked")
elseif(KOLV_TESTING AND KOLV_LINTIAN AND KOLV_DPKG_SHLIBDEPS)
  add_test(NAME DebianPackages
           COMMAND sh ${PROJECT_SOURCE_DIR}/tests/debian_packages.sh ${PROJECT_BINARY_DIR})
elseif(KOLV_TESTING)
  message(STATUS "No lintian or dpkg-shlibdeps: the Debian packages are not checked")
endif()
