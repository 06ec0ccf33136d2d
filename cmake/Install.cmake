# Where `cmake --install` puts the player so that a Linux desktop finds it, and the Debian
# package built from the same rules (`cpack -G DEB` in the build folder).
#   bin/                                nebrik, nebrik-render
#   share/nebrik/                       skin and icons the player reads (core/DataPaths.h), and
#                                       tunes/demo.sap to try it with
#   share/applications/                 nebrik.desktop
#   share/mime/packages/                nebrik.xml: the SAP and playlist types
#   share/icons/hicolor/                the program and file-type icons, every size and scalable
#   share/metainfo/                     the AppStream description for software centres
include(GNUInstallDirs)

set(desktop_dir ${CMAKE_SOURCE_DIR}/resources/desktop)
set(drawn_icons_dir ${CMAKE_BINARY_DIR}/resources/drawn/icons/hicolor)
set(appstream_id io.github.nebrik.Nebrik)

install(TARGETS nebrik nebrik-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/bin/tunes/demo.sap DESTINATION ${CMAKE_INSTALL_DATADIR}/nebrik/tunes)
install(FILES ${desktop_dir}/nebrik.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_dir}/nebrik-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME nebrik.xml)
install(DIRECTORY ${drawn_icons_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${desktop_dir}/${appstream_id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop_dir}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/nebrik)

# The package: dependencies read from the binaries by dpkg-shlibdeps; the Qt platform plugins
# are loaded at run time, so no binary names them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nebrik)
set(CPACK_PACKAGE_VENDOR "Nebrik team")
set(CPACK_PACKAGE_CONTACT "Nebrik team <nebrik@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for Atari 8-bit music (SAP files)")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Nebrik plays SAP files, the music of Atari 8-bit computers, in a small LCD-style\n"
  "window with a spectrum analyser, subsongs, a shuffled playlist and seven audio effects.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, hicolor-icon-theme")
include(CPack)
