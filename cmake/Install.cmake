# What `cmake --install` puts where, and the packages CPack makes of it:
# Linux, a Debian package of the saver, the question-file tool, the sample
# quiz, manual pages, the XScreenSaver and MATE screen-saver entries and the
# icon; Windows, a zip of dovorez.scr, dovorez-kxd.exe, the sample and a
# short text on installing.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME dovorez)
set(CPACK_PACKAGE_VENDOR "DO Vorez project")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese quiz screen saver on an electric sign")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  install(TARGETS dovorez dovorez-kxd RUNTIME DESTINATION .)
  # Notepad reads UTF-8 with a byte-order mark and CR LF everywhere.
  configure_file(data/windows/README.txt.in ${CMAKE_BINARY_DIR}/install/README.txt @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES samples/quiz.kxd samples/quiz.tsv ${CMAKE_BINARY_DIR}/install/README.txt
          DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME dovorez-${PROJECT_VERSION}-windows-x64)
  include(CPack)
  return()
endif()

install(TARGETS dovorez dovorez-kxd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES samples/quiz.kxd samples/quiz.tsv DESTINATION ${CMAKE_INSTALL_DATADIR}/dovorez)

# XScreenSaver runs hacks from its own folder. The link is made in the build
# and installed like any file, so the install manifest lists it and an
# uninstall removes it.
set(hack_dir ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
file(RELATIVE_PATH hack_target /${hack_dir} /${CMAKE_INSTALL_BINDIR}/dovorez)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install/hack)
file(CREATE_LINK ${hack_target} ${CMAKE_BINARY_DIR}/install/hack/dovorez SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/install/hack/dovorez DESTINATION ${hack_dir})

# The settings window in the desktop's menus; the saver in MATE's (and Xfce's)
# list of screen savers, which they read from applications/screensavers/.
install(FILES data/dovorez-settings.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/dovorez-screensaver.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers
        RENAME dovorez.desktop)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES data/icons/dovorez-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME dovorez.png)
endforeach()

# The manual pages and XScreenSaver's description name the installed sample,
# so they are written at install time for the prefix really installed to
# (`cmake --install --prefix` may choose another than the build's).
string(TIMESTAMP DOVOREZ_MAN_DATE "%Y-%m-%d" UTC)  # follows SOURCE_DATE_EPOCH
install(CODE "
  set(DOVOREZ_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")
  set(DOVOREZ_WORK_DIR \"${CMAKE_BINARY_DIR}/install/texts\")
  set(DOVOREZ_DATADIR_REL \"${CMAKE_INSTALL_DATADIR}\")
  set(DOVOREZ_MANDIR_REL \"${CMAKE_INSTALL_MANDIR}\")
  set(DOVOREZ_DOCDIR_REL \"${CMAKE_INSTALL_DATADIR}/doc/dovorez\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  set(DOVOREZ_MAN_DATE \"${DOVOREZ_MAN_DATE}\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/InstallTexts.cmake\")")

# ---- the Debian package ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "DO Vorez project <dovorez@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries are found by dpkg-shlibdeps; the questions need a Japanese face.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-japanese-gothic")
# libwayland-client comes through dpkg-shlibdeps; on sway and the other
# wlroots compositors swayidle starts the saver.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | mate-screensaver, swayidle")
# The extended description; CPack puts the summary above it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "DO Vorez turns the screen into a board of lamps on which quiz questions and
their answers run from right to left, in Japanese. It comes with a sample
quiz, a settings window and dovorez-kxd, which makes question files from
spreadsheets and Anki exports.

It runs as an XScreenSaver hack (with its options on XScreenSaver's settings
page), in MATE's screen saver, on Wayland compositors with layer-shell (sway
and the other wlroots compositors through swayidle, KDE Plasma), and by hand.")
include(CPack)
