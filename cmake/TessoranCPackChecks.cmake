# Read by cpack: Debian packages install under /usr, so the build must have been configured so.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "Debian packages need a build configured with -DCMAKE_INSTALL_PREFIX=/usr "
                      "(this one installs under ${CPACK_INSTALL_PREFIX}); tools/check-packages.sh makes one")
endif()
