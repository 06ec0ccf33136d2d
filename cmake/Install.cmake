# SPDX-License-Identifier: GPL-3.0-or-later
# Where `cmake --install` puts the player so that a Linux desktop finds it; the Debian package
# (debian/, built with dpkg-buildpackage) installs the same files.
#   bin/                                nebrik, nebrik-render
#   share/nebrik/                       skin and icons the player reads (core/DataPaths.h), and
#                                       tunes/demo.sap to try it with
#   share/applications/                 nebrik.desktop
#   share/mime/packages/                nebrik.xml: the SAP and playlist types
#   share/icons/hicolor/                the program and file-type icons, every size and scalable
#   share/metainfo/                     the AppStream description for software centres
#   share/man/man1/                     the manual pages (doc/)
#   share/doc/nebrik/                   the licence (the package has its own copyright file)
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
install(FILES ${CMAKE_SOURCE_DIR}/COPYING DESTINATION ${CMAKE_INSTALL_DOCDIR})
