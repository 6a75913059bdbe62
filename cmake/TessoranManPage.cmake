# tessoran_man_page(PAGE.N.in COMPONENT): fills in the version and date, compresses the page as
# Debian keeps manual pages, and installs it in section N.
function(tessoran_man_page source component)
  get_filename_component(name "${source}" NAME_WLE)
  string(REGEX MATCH "[0-9]$" section "${name}")
  set(page "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  configure_file("${source}" "${page}" @ONLY)
  add_custom_command(OUTPUT "${page}.gz" COMMAND gzip -9 -n -k -f "${page}" DEPENDS "${page}" VERBATIM)
  add_custom_target(man_${name} ALL DEPENDS "${page}.gz")
  install(FILES "${page}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()
