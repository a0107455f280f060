# End-to-end tests: the real programs in Xvfb, and dovorez.scr under Wine in Xvfb.
if(NOT WIN32)
  add_executable(x11_host tests/e2e/x11_host.cpp)
  target_link_libraries(x11_host PRIVATE PkgConfig::X11)
  add_executable(pixel_check tests/e2e/pixel_check.cpp)
  target_link_libraries(pixel_check PRIVATE dovorez_png)
  pkg_check_modules(XFIXES REQUIRED IMPORTED_TARGET xfixes)
  add_executable(dialog_check tests/e2e/dialog_check.cpp)
  target_link_libraries(dialog_check PRIVATE dovorez_png PkgConfig::X11 PkgConfig::XFIXES)
  add_test(NAME e2e-linux COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/linux_e2e.sh ${CMAKE_BINARY_DIR})
  # GTK keeps caches for the life of the process; leak reports there are noise.
  set_tests_properties(e2e-linux PROPERTIES LABELS e2e TIMEOUT 300 RUN_SERIAL TRUE
                       ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  # The saver on Wayland, in headless sway; skipped (77) where sway and its
  # tools are not installed or the build has no Wayland support.
  if(DOVOREZ_WAYLAND)
    add_executable(wl_pointer tests/e2e/wayland/wl_pointer.cpp)
    dovorez_wayland_protocol(wl_pointer
      ${CMAKE_SOURCE_DIR}/tests/e2e/wayland/protocols/wlr-virtual-pointer-unstable-v1.xml)
    target_link_libraries(wl_pointer PRIVATE PkgConfig::WAYLAND_CLIENT)
  endif()
  add_test(NAME e2e-wayland COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/wayland_e2e.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(e2e-wayland PROPERTIES LABELS e2e TIMEOUT 300 RUN_SERIAL TRUE SKIP_RETURN_CODE 77
                       ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  # A deck chosen in the settings window, then the saver with its questions.
  add_test(NAME e2e-deck-linux COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/deck_choice_linux.sh
                                       ${CMAKE_BINARY_DIR})
  set_tests_properties(e2e-deck-linux PROPERTIES LABELS e2e TIMEOUT 200 RUN_SERIAL TRUE
                       ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()

if(WIN32)
  add_executable(win32_host tests/e2e/win32_host.cpp)
  add_executable(win32_probe tests/e2e/win32_probe.cpp)
  target_link_libraries(win32_probe PRIVATE dovorez_core user32 gdi32)
  # The saver's end-to-end tests under Wine in Xvfb; the pixel checks are Linux tools.
  set(DOVOREZ_LINUX_BUILD ${CMAKE_SOURCE_DIR}/build/linux CACHE PATH "Linux build with pixel_check")
  add_test(NAME e2e-windows COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/windows_e2e.sh ${CMAKE_BINARY_DIR}
           ${DOVOREZ_LINUX_BUILD})
  set_tests_properties(e2e-windows PROPERTIES LABELS e2e TIMEOUT 400 RUN_SERIAL TRUE)
  # A file dropped on dovorez-kxd.exe in Explorer.
  add_test(NAME e2e-kxd-drop COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/kxd_drop_wine.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(e2e-kxd-drop PROPERTIES LABELS e2e TIMEOUT 200 RUN_SERIAL TRUE)
  # A deck chosen in the settings window, then the saver with its questions.
  add_test(NAME e2e-deck-windows COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/deck_choice_wine.sh
                                         ${CMAKE_BINARY_DIR} ${DOVOREZ_LINUX_BUILD})
  set_tests_properties(e2e-deck-windows PROPERTIES LABELS e2e TIMEOUT 300 RUN_SERIAL TRUE)
endif()

# The real full-screen window's screen held to the plain algorithm's.
if(NOT WIN32)
  add_executable(scroll_check tests/e2e/scroll_check.cpp src/platform/x11/x11_display.cpp
                              src/platform/x11/x11_sign_window.cpp)
  target_link_libraries(scroll_check PRIVATE dovorez_text PkgConfig::X11)
  add_test(NAME e2e-scroll COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/scroll_check.sh
           ${CMAKE_BINARY_DIR}/scroll_check ${CMAKE_SOURCE_DIR}/samples/quiz.kxd)
  # fontconfig keeps caches for the life of the process: its blocks are not leaks of ours.
  set_tests_properties(e2e-scroll PROPERTIES LABELS e2e TIMEOUT 300 ENVIRONMENT
                       "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/fonts/lsan.supp")
else()
  add_executable(scroll_check tests/e2e/scroll_check.cpp src/platform/win32/win32_sign_window.cpp
                 src/platform/win32/win32_text.cpp)
  target_link_libraries(scroll_check PRIVATE dovorez_core gdi32 user32)
  add_test(NAME e2e-scroll-windows COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/scroll_check.sh
           ${CMAKE_BINARY_DIR}/scroll_check.exe ${CMAKE_SOURCE_DIR}/samples/quiz.kxd)
  set_tests_properties(e2e-scroll-windows PROPERTIES LABELS e2e TIMEOUT 400 RUN_SERIAL TRUE)
endif()
