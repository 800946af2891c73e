# Installing: the executable in a folder of its own, beside the demo pictures
# and its settings file (which must stay writable, so a per-user prefix such
# as ~/.local suits best); a command on the PATH, the manual page, the
# XScreenSaver description and the command that adds the saver to a user's
# XScreenSaver settings, and a desktop entry and icon for the settings dialog.
include(GNUInstallDirs)
set(MAVU_APP_DIR ${CMAKE_INSTALL_LIBDIR}/mavu32)

install(TARGETS Mavu32 RUNTIME DESTINATION ${MAVU_APP_DIR})
# The help button opens this page, which lies beside the executable.
install(FILES resources/mavu32_help.html DESTINATION ${MAVU_APP_DIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/demo/ DESTINATION ${MAVU_APP_DIR}
        FILES_MATCHING PATTERN "*.bmp" PATTERN "*.jpg")
install(FILES resources/install/mavu32.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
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

# The settings file names the demo pictures by their installed paths. An
# existing one holds the user's settings and is never replaced.
configure_file(cmake/install_extras.cmake.in ${CMAKE_BINARY_DIR}/install_extras.cmake @ONLY)
install(SCRIPT ${CMAKE_BINARY_DIR}/install_extras.cmake)
