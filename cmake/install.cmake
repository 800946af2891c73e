# Installing: the executable in a folder of its own, beside the demo pictures
# and its settings file; a command on the PATH, the manual page, the
# XScreenSaver description, the command that adds the saver to a user's
# XScreenSaver settings, a desktop entry and icon for the settings dialog, and
# an entry in MATE's list of screen savers. Every file laid down is recorded
# in install_manifest.txt, so that the list removes them all again.
include(GNUInstallDirs)
set(MAVU_APP_DIR ${CMAKE_INSTALL_LIBDIR}/mavu32)

install(TARGETS Mavu32 RUNTIME DESTINATION ${MAVU_APP_DIR})
install(TARGETS mavu32-xscreensaver RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The help button opens this page, which lies beside the executable.
install(FILES resources/mavu32_help.html DESTINATION ${MAVU_APP_DIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/demo/ DESTINATION ${MAVU_APP_DIR}
        FILES_MATCHING PATTERN "*.bmp" PATTERN "*.jpg")
install(FILES resources/install/mavu32.6 resources/install/mavu32-xscreensaver.6
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES resources/install/mavu32.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
# XScreenSaver 6 reads display-mode descriptions only from its own folder, so
# its settings program shows ours only once it lies there too. That folder
# belongs to the system, so this part is installed on its own, as root:
#   sudo cmake --install build --component xscreensaver
set(MAVU_XSCREENSAVER_CONFIG_DIR /usr/share/xscreensaver/config CACHE PATH
    "XScreenSaver's own folder of display-mode descriptions")
install(FILES resources/install/mavu32.xml DESTINATION ${MAVU_XSCREENSAVER_CONFIG_DIR}
        COMPONENT xscreensaver EXCLUDE_FROM_ALL)
install(FILES resources/mavu32_icon.xpm DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
        RENAME mavu32.xpm)

# The command on the PATH: a relative link, which holds under any prefix.
file(RELATIVE_PATH MAVU_LINK_TARGET /root/${CMAKE_INSTALL_BINDIR} /root/${MAVU_APP_DIR}/Mavu32)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-files)
file(CREATE_LINK ${MAVU_LINK_TARGET} ${CMAKE_BINARY_DIR}/install-files/mavu32 SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/install-files/mavu32 DESTINATION ${CMAKE_INSTALL_BINDIR})

# The settings file, desktop entries and MATE's entry name the installed
# files by their paths, which depend on the prefix chosen at install time.
configure_file(cmake/install_extras.cmake.in ${CMAKE_BINARY_DIR}/install_extras.cmake @ONLY)
install(SCRIPT ${CMAKE_BINARY_DIR}/install_extras.cmake)
