# libtessoran, the library other programs build against: the objects of every layer library the
# facade is made of, as one shared library (with a soname) and one static library, with the
# library object's header, a CMake package and a pkg-config file. The layers and their outside
# dependencies are read from the layers' link lists, so a dependency a layer adds reaches the
# installed package without a change here.
include(CMakePackageConfigHelpers)

set(TESSORAN_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/Tessoran")
set(TESSORAN_PUBLIC_HEADER "${CMAKE_CURRENT_SOURCE_DIR}/facade/TTessoran.h")

# The library targets built here that top links, top included (layers_out), and everything
# else they link (deps_out): imported targets, library names and paths, linker flags.
function(tessoran_library_parts top layers_out deps_out)
  set(layers "")
  set(deps "")
  set(todo ${top})
  while(todo)
    list(POP_FRONT todo target)
    get_target_property(aliased ${target} ALIASED_TARGET)
    if(aliased)
      set(target ${aliased})
    endif()
    if(target IN_LIST layers)
      continue()
    endif()
    list(APPEND layers ${target})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(items ${target} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(items ${target} LINK_LIBRARIES)
    endif()
    if(NOT items)
      continue()
    endif()
    foreach(item IN LISTS items)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
      # Markers CMake puts around the items of a link call made in another folder.
      if(item MATCHES "^::@")
        continue()
      endif()
      set(built FALSE)
      if(TARGET ${item})
        get_target_property(imported ${item} IMPORTED)
        if(NOT imported)
          set(built TRUE)
        endif()
      elseif(item MATCHES "::")
        message(FATAL_ERROR "${target} links ${item}, an imported target this folder cannot see: find its "
                            "package with find_package, or create it with GLOBAL (pkg_check_modules), so "
                            "that libtessoran and its installed package can name it too")
      endif()
      if(built)
        list(APPEND todo ${item})
      elseif(NOT item IN_LIST deps)
        list(APPEND deps "${item}")
      endif()
    endforeach()
  endwhile()
  set(${layers_out} ${layers} PARENT_SCOPE)
  set(${deps_out} ${deps} PARENT_SCOPE)
endfunction()

# The linker file of an imported library target, empty for interface targets.
function(tessoran_imported_file target out)
  get_target_property(file ${target} IMPORTED_LOCATION)
  if(NOT file)
    get_target_property(configs ${target} IMPORTED_CONFIGURATIONS)
    set(file "")
    foreach(config IN LISTS configs)
      get_target_property(file ${target} IMPORTED_LOCATION_${config})
      if(file)
        break()
      endif()
    endforeach()
  endif()
  if(NOT file)
    set(file "")
  endif()
  set(${out} "${file}" PARENT_SCOPE)
endfunction()

# What a static link against the library needs besides it: linker flags for pkg-config
# (flags_out) and the library files behind them (files_out).
function(tessoran_static_link_flags deps flags_out files_out)
  set(flags "")
  set(files "")
  set(todo ${deps})
  set(seen "")
  while(todo)
    list(POP_FRONT todo item)
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${item}")
    if(TARGET ${item})
      tessoran_imported_file(${item} file)
      if(file)
        list(APPEND todo "${file}")
      endif()
      get_target_property(more ${item} INTERFACE_LINK_LIBRARIES)
      if(more)
        list(APPEND todo ${more})
      endif()
      get_target_property(options ${item} INTERFACE_LINK_OPTIONS)
      if(options)
        list(APPEND flags ${options})
      endif()
    elseif(item MATCHES "^\\$<")
      message(STATUS "pkg-config file of libtessoran: left out the link item ${item}")
    elseif(item MATCHES "^-")
      list(APPEND flags "${item}")
    elseif(IS_ABSOLUTE "${item}")
      list(APPEND files "${item}")
      get_filename_component(dir "${item}" DIRECTORY)
      get_filename_component(name "${item}" NAME)
      if(name MATCHES "^lib(.+)\\.(so|a)(\\.[0-9.]+)?$")
        if(NOT dir IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
          list(APPEND flags "-L${dir}")
        endif()
        list(APPEND flags "-l${CMAKE_MATCH_1}")
      else()
        list(APPEND flags "${item}")
      endif()
    else()
      list(APPEND flags "-l${item}")
    endif()
  endwhile()
  list(REMOVE_DUPLICATES flags)
  set(${flags_out} ${flags} PARENT_SCOPE)
  set(${files_out} ${files} PARENT_SCOPE)
endfunction()

# The lines of the package configuration that find what the static library links.
function(tessoran_static_find_lines deps out)
  set(lines "")
  foreach(item IN LISTS deps)
    if(NOT TARGET ${item})
      continue()
    endif()
    if(item MATCHES "^PkgConfig::(.+)$")
      set(prefix ${CMAKE_MATCH_1})
      set(modules ${__pkg_config_arguments_${prefix}})
      list(REMOVE_ITEM modules REQUIRED QUIET IMPORTED_TARGET GLOBAL NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH)
      list(JOIN modules " " modules)
      string(APPEND lines "  find_dependency(PkgConfig)\n"
                          "  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${modules})\n"
                          "  tessoran_static_needs(${prefix}_FOUND \"pkg-config modules ${modules}\")\n")
    elseif(item MATCHES "^([^:]+)::(.+)$")
      set(package ${CMAKE_MATCH_1})
      set(component ${CMAKE_MATCH_2})
      if(DEFINED ${package}_${component}_FOUND)
        string(APPEND lines "  find_dependency(${package} COMPONENTS ${component})\n")
      else()
        string(APPEND lines "  find_dependency(${package})\n")
      endif()
    else()
      message(WARNING "Tessoran::tessoran_static links ${item}, whose package is unknown: its users must find it")
    endif()
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

tessoran_library_parts(tessoran_facade TESSORAN_LAYERS TESSORAN_LINK_DEPS)
set(layer_objects "")
foreach(layer IN LISTS TESSORAN_LAYERS)
  get_target_property(type ${layer} TYPE)
  if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "OBJECT_LIBRARY")
    list(APPEND layer_objects $<TARGET_OBJECTS:${layer}>)
  endif()
endforeach()

add_library(tessoran_shared SHARED ${layer_objects})
add_library(tessoran_static STATIC ${layer_objects})
foreach(lib tessoran_shared tessoran_static)
  target_link_libraries(${lib} PRIVATE ${TESSORAN_LINK_DEPS})
  target_include_directories(${lib} INTERFACE $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/facade>
                                              $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_features(${lib} INTERFACE cxx_std_20)
endforeach()
set_target_properties(tessoran_shared PROPERTIES
  OUTPUT_NAME tessoran EXPORT_NAME tessoran
  VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
  LINK_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tessoran.map")
set_target_properties(tessoran_static PROPERTIES OUTPUT_NAME tessoran EXPORT_NAME tessoran_static)
# Only the library object is the library's interface; the layers behind it stay internal.
target_link_options(tessoran_shared PRIVATE "LINKER:--version-script=${CMAKE_CURRENT_SOURCE_DIR}/tessoran.map")
# Sanitized shared libraries leave their runtime's symbols to the program.
if(NOT TESSORAN_SANITIZE AND NOT TESSORAN_LIBFUZZER)
  target_link_options(tessoran_shared PRIVATE "LINKER:--no-undefined")
endif()

install(TARGETS tessoran_shared tessoran_static EXPORT TessoranTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT lib NAMELINK_COMPONENT dev
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(FILES ${TESSORAN_PUBLIC_HEADER} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tessoran COMPONENT dev)

# CMake package: find_package(Tessoran) gives Tessoran::tessoran, and with the component
# "static" Tessoran::tessoran_static.
install(EXPORT TessoranTargets NAMESPACE Tessoran:: DESTINATION ${TESSORAN_CMAKE_DIR} COMPONENT dev)
tessoran_static_find_lines("${TESSORAN_LINK_DEPS}" TESSORAN_STATIC_FIND_DEPENDENCIES)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/TessoranConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/TessoranConfig.cmake INSTALL_DESTINATION ${TESSORAN_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/TessoranConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/TessoranConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/TessoranConfigVersion.cmake
  DESTINATION ${TESSORAN_CMAKE_DIR} COMPONENT dev)

# pkg-config file. Its prefix is the one the files are installed under, known at install time
# (cmake --install --prefix), so it is written then.
tessoran_static_link_flags("${TESSORAN_LINK_DEPS}" static_flags TESSORAN_LINK_FILES)
list(JOIN static_flags " " TESSORAN_PC_LIBS_PRIVATE)
set_property(GLOBAL PROPERTY TESSORAN_LINK_FILES ${TESSORAN_LINK_FILES})
set(TESSORAN_PC_PREFIX "@CMAKE_INSTALL_PREFIX@")
configure_file(${PROJECT_SOURCE_DIR}/cmake/tessoran.pc.in ${CMAKE_CURRENT_BINARY_DIR}/tessoran.pc.in @ONLY)
install(CODE "
  configure_file(\"${CMAKE_CURRENT_BINARY_DIR}/tessoran.pc.in\" \"${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/tessoran.pc\" @ONLY)
  file(INSTALL \"${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/tessoran.pc\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)"
  COMPONENT dev)
