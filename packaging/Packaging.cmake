# The Debian package, made by CPack from the tree's install rules: ./run.sh package, or
# `cpack` in the build folder. Besides the program, its desktop entry, icon and language files
# (src/CMakeLists.txt) it holds the manual page, the AppStream metainfo, the systemd user unit and
# the Debian documents installed here.
#
# The program looks for its installed language files under CMAKE_INSTALL_PREFIX, fixed when it is
# built, so a package is made only from a build configured with -DCMAKE_INSTALL_PREFIX=/usr
# (run.sh configures build/ so); cpack stops on any other prefix.

set(TARMON_HOMEPAGE "https://tarmon.sourceforge.io/")
set(TARMON_MAINTAINER "tarmon maintainers <maintainers@users.noreply.c-seed-a3f99822.example>")
# The AppStream id; the metainfo file is named after it.
set(TARMON_APPSTREAM_ID io.github.tarmon)

if(NOT TARMON_TSAN_ONLY)
    set(packaging_dir ${CMAKE_BINARY_DIR}/packaging)

    # The user unit runs the installed program by its full path.
    set(TARMON_INSTALLED_EXECUTABLE ${CMAKE_INSTALL_PREFIX}/bin/tarmon)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/tarmon@.service.in ${packaging_dir}/tarmon@.service @ONLY)

    # Debian keeps manual pages and the changelog compressed, without a time stamp (gzip -n).
    find_program(GZIP_PROGRAM gzip REQUIRED)
    set(compressed)
    foreach(document tarmon.1 changelog)
        add_custom_command(OUTPUT ${packaging_dir}/${document}.gz
                           COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/${document} ${packaging_dir}/${document}
                           COMMAND ${GZIP_PROGRAM} -9nf ${packaging_dir}/${document}
                           DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${document}
                           COMMENT "Compressing ${document}" VERBATIM)
        list(APPEND compressed ${packaging_dir}/${document}.gz)
    endforeach()
    add_custom_target(tarmon_package_documents ALL DEPENDS ${compressed})

    install(FILES ${packaging_dir}/tarmon.1.gz DESTINATION share/man/man1)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/${TARMON_APPSTREAM_ID}.metainfo.xml DESTINATION share/metainfo)
    install(FILES ${packaging_dir}/tarmon@.service DESTINATION lib/systemd/user)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${packaging_dir}/changelog.gz DESTINATION share/doc/tarmon)
    # For Prometheus and Grafana users: alert rules and a dashboard of the metrics endpoint.
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/prometheus/tarmon-rules.yml ${CMAKE_CURRENT_LIST_DIR}/grafana/tarmon-dashboard.json
            DESTINATION share/tarmon)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarmon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "tarmon maintainers")
set(CPACK_PACKAGE_CONTACT ${TARMON_MAINTAINER})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tray monitor for TI AR7 ADSL modem-routers")
# Lines of at most 80 characters; CPack indents them for the control file.
set(CPACK_PACKAGE_DESCRIPTION
    "Tarsel Monitor sits in the notification area of the desktop and keeps an eye
on an ADSL modem-router of the TI AR7 family. It logs in to the modem's shell
over telnet, shows whether the PPPoE session is up and which WAN address it
has, notes every address change in a monthly log, and connects, disconnects,
dials and hangs up with one click.

It records the line's margin, attenuation, rate and errors, marks every
resync, and raises a desktop notification when the line degrades. It can also
update a DynDNS host name, receive the modem's syslog, graph its traffic over
SNMP, and run without a window as a systemd user service (tarmon@.service).")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TARMON_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TARMON_HOMEPAGE})
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The shared libraries the program links come from dpkg-shlibdeps. Qt loads the SQLite driver of the
# line history and the SVG icon engine (libqt6svg6) as plugins at run time, and the program opens
# net-snmp when SNMP is first used, which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
get_filename_component(netsnmp_folder ${NETSNMP_LIBRARY} DIRECTORY)
execute_process(COMMAND dpkg-query -S ${netsnmp_folder}/${NETSNMP_SONAME} OUTPUT_VARIABLE netsnmp_owner
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
string(REGEX REPLACE ":.*" "" netsnmp_package "${netsnmp_owner}") # libsnmp40:amd64: /usr/lib/...
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6svg6")
if(netsnmp_package)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${netsnmp_package}")
endif()
# Qt's own buttons (Yes, No, Cancel) in Russian with the built-in texts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

# Read by cpack, which stops on a build whose program would look for its files elsewhere.
set(CPACK_TARMON_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackChecks.cmake)
include(CPack)
