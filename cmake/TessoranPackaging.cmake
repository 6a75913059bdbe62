# Debian packages through CPack, from a build configured with -DCMAKE_INSTALL_PREFIX=/usr
# (tools/check-packages.sh builds and checks them): libtessoran (the shared library),
# libtessoran-dev (header, static library, CMake package, pkg-config file), tessoran (the tool)
# and tarvex-form-filler (the window). Each install component is one package.
set(CPACK_PACKAGE_NAME tessoran)
set(CPACK_PACKAGE_VENDOR "The Tessoran developers")
set(CPACK_PACKAGE_CONTACT "Tessoran maintainers <maintainers@tessoran.example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
# Each package has its own summary (the first line of its description), none shared.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
# Installs with the build's own prefix (and DESTDIR), which the pkg-config file records.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/TessoranCPackChecks.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Runtime dependencies from the programs' and library's linked libraries (dpkg-shlibdeps); the
# packages of this build depend on libtessoran of the same version.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# dpkg-shlibdeps finds libtessoran in the library package's staging folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "../lib/${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}")

set(CPACK_COMPONENTS_ALL lib dev tool)
set(CPACK_DEBIAN_LIB_PACKAGE_NAME libtessoran)
set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
# dpkg runs ldconfig once after installing or removing shared libraries.
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/libtessoran.triggers ${CMAKE_BINARY_DIR}/packaging/triggers COPYONLY)
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/triggers)
set(CPACK_DEBIAN_LIB_DESCRIPTION "PDF document library with interactive forms
Tessoran reads PDF files (classic and stream cross-references, object streams,
the standard security handler), lists and fills interactive form fields, draws
their appearances with its own content-stream writer and standard-font
metrics, and writes documents back as complete PDF files.
.
This package holds the shared library.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libtessoran-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DEPENDS lib)
set(CPACK_DEBIAN_DEV_DESCRIPTION "PDF document library with interactive forms (development files)
Tessoran reads, fills and writes PDF documents and their interactive forms
through one library object, TTessoran.
.
This package holds the header, the static library, the CMake package
(find_package(Tessoran)) and the pkg-config file (tessoran).")
# Linking the static library needs the development packages of the libraries it uses.
get_property(link_files GLOBAL PROPERTY TESSORAN_LINK_FILES)
find_program(DPKG_QUERY dpkg-query)
set(dev_suggests "")
foreach(file IN LISTS link_files)
  if(DPKG_QUERY)
    execute_process(COMMAND ${DPKG_QUERY} -S "${file}" OUTPUT_VARIABLE owner ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(owner MATCHES "^([a-z0-9.+-]+)(:[a-z0-9]+)?: ")
      list(APPEND dev_suggests ${CMAKE_MATCH_1})
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES dev_suggests)
list(JOIN dev_suggests ", " CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS)

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME tessoran)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION text)
set(CPACK_COMPONENT_TOOL_DEPENDS lib)
set(CPACK_DEBIAN_TOOL_DESCRIPTION "command-line tool to inspect, fill and write PDF forms
tessoran shows the properties and form fields of PDF documents (as text or
JSON), fills fields by title, flattens them onto their pages, and encrypts,
decrypts or rewrites documents with the Tessoran library.")

if(TARGET tarvex-form-filler)
  list(APPEND CPACK_COMPONENTS_ALL window)
  set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME tarvex-form-filler)
  set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION text)
  set(CPACK_COMPONENT_WINDOW_DEPENDS lib)
  set(CPACK_DEBIAN_WINDOW_DESCRIPTION "desktop program to list and fill the form fields of PDF files
Tarvex Form Filler opens a PDF file and shows every form field in a table.
Values, alignment, font size and colour of the fields can be changed, the
filled document previewed in the desktop's PDF viewer and saved. It is
offered under 'Open with' for PDF files.")
  # Loaded at run time, so not found among the linked libraries: Qt's platform plugins (the
  # window cannot start without them) and xdg-open, which Preview hands the file to.
  set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS qt6-qpa-plugins)
  set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS xdg-utils)
endif()

# Every package carries the copyright and the changelog; a plain install leaves them out.
execute_process(COMMAND date -R -u -d "${TESSORAN_RELEASE_DATE} 12:00:00 UTC"
                OUTPUT_VARIABLE changelog_date OUTPUT_STRIP_TRAILING_WHITESPACE)
set(changelog "${CMAKE_BINARY_DIR}/packaging/changelog.Debian")
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in "${changelog}" @ONLY)
add_custom_command(OUTPUT "${changelog}.gz" COMMAND gzip -9 -n -k -f "${changelog}" DEPENDS "${changelog}" VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS "${changelog}.gz")
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright "${changelog}.gz"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

include(CPack)
