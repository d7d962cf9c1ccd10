# Installation and the Debian package: the program, its desktop entry, its icons (drawn at build time: PNGs at
# three sizes and a scalable SVG, all in the hicolor theme), its copyright file and its changelog.
# `cmake --install <build>` installs under the prefix; `cpack -G DEB` (make package) builds the .deb.
include(GNUInstallDirs)

install(TARGETS relvo-config RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/relvo-config.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(icon IN ITEMS "32x32.png;32x32" "128x128.png;128x128" "128x128@2x.png;256x256")
  list(GET icon 0 file)
  list(GET icon 1 size)
  install(FILES ${RELVO_ICON_DIR}/${file} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
          RENAME relvo-config.png)
endforeach()
install(FILES ${RELVO_ICON_DIR}/relvo-config.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Where Debian keeps a package's documents: the copyright file (machine-readable: the licences of all that the
# program holds) and the changelog, compressed as Debian's own tools do it (gzip -9n: no file name, no time
# stamp, so every build gives the same bytes).
find_program(RELVO_GZIP gzip REQUIRED)
set(changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${RELVO_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${changelog_gz}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")
add_custom_target(relvo_changelog ALL DEPENDS ${changelog_gz})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog_gz}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/relvo-config)

set(CPACK_PACKAGE_NAME relvo-config)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Relvo")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configuration tool for Relvo modules")
# The long description: lines of at most 80 characters (dpkg shows them as they are).
set(CPACK_PACKAGE_DESCRIPTION "Configures Relvo modules over a serial port: their channels, watchdog and name,
stored configurations, firmware updates and a printed report of the module, in
English or German.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Relvo Config developers <dev@relvo.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Relations to other packages. Depends is computed from the program by dpkg-shlibdeps (dpkg-dev): the packages
# that hold the libraries it links, as they are named on the system that builds the package (libicu72 on
# Debian 12), so the package installs wherever it was built. CPack adds them to the font below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The page's sans font, Liberation Sans (Arial's metrics): the layout is made for it. DejaVu Sans, the only sans
# of a stock desktop, is wider, and the German title of the sidebar wraps in it. A dependency, not a
# recommendation, so that an install without recommended packages shows the page as made.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
