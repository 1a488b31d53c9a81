# Run by cpack before it packs: the program finds its language files under the prefix it was built
# with, which must be the package's.
if(NOT CPACK_TARMON_INSTALL_PREFIX STREQUAL CPACK_PACKAGING_INSTALL_PREFIX)
    message(FATAL_ERROR "The build was configured with CMAKE_INSTALL_PREFIX=${CPACK_TARMON_INSTALL_PREFIX}; the package "
                        "installs into ${CPACK_PACKAGING_INSTALL_PREFIX}. Configure it with "
                        "-DCMAKE_INSTALL_PREFIX=${CPACK_PACKAGING_INSTALL_PREFIX} (./run.sh package does).")
endif()
