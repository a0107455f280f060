# Core unit tests: the same sources run natively and, in the Windows build,
# as Windows programs under Wine through CMAKE_CROSSCOMPILING_EMULATOR.
add_executable(dovorez_kxd_tests tests/unit/test_kxd.cpp)
target_link_libraries(dovorez_kxd_tests PRIVATE dovorez_kxd GTest::gtest_main)
add_test(NAME kxd COMMAND dovorez_kxd_tests)
set_tests_properties(kxd PROPERTIES LABELS unit)
# The committed sample is exactly what pack makes of its TSV.
add_test(NAME sample-quiz COMMAND ${CMAKE_COMMAND} -E compare_files
         ${CMAKE_BINARY_DIR}/samples/quiz.kxd ${CMAKE_SOURCE_DIR}/samples/quiz.kxd)
set_tests_properties(sample-quiz PROPERTIES LABELS unit)

add_executable(dovorez_unit_tests
  tests/unit/test_text.cpp
  tests/unit/test_settings.cpp
  tests/unit/test_startup.cpp
  tests/unit/test_messages.cpp
  tests/unit/test_questions.cpp
)
target_link_libraries(dovorez_unit_tests PRIVATE dovorez_core GTest::gtest_main)
if(NOT WIN32)
  target_sources(dovorez_unit_tests PRIVATE tests/unit/test_settings_fault.cpp)
endif()
target_include_directories(dovorez_unit_tests PRIVATE tests)
add_test(NAME unit COMMAND dovorez_unit_tests)
set_tests_properties(unit PROPERTIES LABELS unit)

# Display logic with the tests' bitmap font.
add_executable(dovorez_display_tests
  tests/unit/test_surface.cpp
  tests/unit/test_screen_sign.cpp
  tests/unit/test_preview_sign.cpp
  tests/unit/test_settings_dialog.cpp
)
target_link_libraries(dovorez_display_tests PRIVATE dovorez_core GTest::gtest_main)
target_include_directories(dovorez_display_tests PRIVATE tests)
add_test(NAME display COMMAND dovorez_display_tests)
set_tests_properties(display PROPERTIES LABELS unit)

if(NOT WIN32)
  add_executable(dovorez_golden_tests tests/golden/test_golden.cpp)
  target_link_libraries(dovorez_golden_tests PRIVATE dovorez_png GTest::gtest_main)
  target_include_directories(dovorez_golden_tests PRIVATE tests)
  target_compile_definitions(dovorez_golden_tests PRIVATE
    DOVOREZ_GOLDEN_DIR="${CMAKE_SOURCE_DIR}/tests/golden/data")
  add_test(NAME golden COMMAND dovorez_golden_tests)
  set_tests_properties(golden PROPERTIES LABELS golden)
endif()

if(NOT WIN32)
  add_executable(x11_host tests/e2e/x11_host.cpp)
  target_link_libraries(x11_host PRIVATE PkgConfig::X11)
  add_executable(pixel_check tests/e2e/pixel_check.cpp)
  target_link_libraries(pixel_check PRIVATE dovorez_png)
  add_test(NAME e2e-linux COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/linux_e2e.sh ${CMAKE_BINARY_DIR})
  # GTK keeps caches for the life of the process; leak reports there are noise.
  set_tests_properties(e2e-linux PROPERTIES LABELS e2e TIMEOUT 300 RUN_SERIAL TRUE
                       ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  # Two minutes of the saver on a 3840x2160 screen and of the preview, side by
  # side (the long runs are made by hand: tests/soak/soak.sh 1800 ...).
  if(NOT DOVOREZ_SANITIZE)
    add_test(NAME soak-linux COMMAND ${CMAKE_SOURCE_DIR}/tests/soak/soak.sh 120
             screen:$<TARGET_FILE:dovorez> preview:$<TARGET_FILE:dovorez>)
    set_tests_properties(soak-linux PROPERTIES LABELS soak TIMEOUT 400 RUN_SERIAL TRUE)
  endif()
endif()

if(WIN32)
  add_executable(win32_host tests/e2e/win32_host.cpp)
  # The saver's end-to-end tests under Wine in Xvfb; the pixel checks are Linux tools.
  set(DOVOREZ_LINUX_BUILD ${CMAKE_SOURCE_DIR}/build/linux CACHE PATH "Linux build with pixel_check")
  add_test(NAME e2e-windows COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/windows_e2e.sh ${CMAKE_BINARY_DIR}
           ${DOVOREZ_LINUX_BUILD})
  set_tests_properties(e2e-windows PROPERTIES LABELS e2e TIMEOUT 400 RUN_SERIAL TRUE)
  add_test(NAME soak-wine COMMAND ${CMAKE_SOURCE_DIR}/tests/soak/soak.sh 120 wine:$<TARGET_FILE:dovorez>)
  set_tests_properties(soak-wine PROPERTIES LABELS soak TIMEOUT 400 RUN_SERIAL TRUE)
endif()
