# Core unit tests: the same sources run natively and, in the Windows build,
# as Windows programs under Wine through CMAKE_CROSSCOMPILING_EMULATOR.
add_executable(dovorez_kxd_tests tests/unit/test_kxd.cpp)
target_link_libraries(dovorez_kxd_tests PRIVATE dovorez_kxd GTest::gtest_main)
target_include_directories(dovorez_kxd_tests PRIVATE tests)
add_test(NAME kxd COMMAND dovorez_kxd_tests)
set_tests_properties(kxd PROPERTIES LABELS unit)
if(DOVOREZ_ANKI_LIBRARIES)
  # Anki packages in each layout, made by a script of ours (no third-party deck).
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(anki_dir ${CMAKE_BINARY_DIR}/test-data/anki)
  set(anki_packages ${anki_dir}/legacy.apkg ${anki_dir}/anki21.apkg ${anki_dir}/current.apkg
                    ${anki_dir}/current.colpkg ${anki_dir}/many.apkg ${anki_dir}/cut.apkg
                    ${anki_dir}/empty.apkg ${anki_dir}/short.apkg ${anki_dir}/orphan.apkg
                    ${anki_dir}/learner.apkg ${anki_dir}/learner.colpkg ${anki_dir}/large.apkg)
  add_custom_command(
    OUTPUT ${anki_packages}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/unit/make_anki_packages.py ${anki_dir}
    DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/make_anki_packages.py)
  add_custom_target(anki_packages DEPENDS ${anki_packages})
  target_sources(dovorez_kxd_tests PRIVATE tests/unit/test_kxd_packages.cpp)
  target_compile_definitions(dovorez_kxd_tests PRIVATE DOVOREZ_ANKI_PACKAGES_DIR="${anki_dir}")
  add_dependencies(dovorez_kxd_tests anki_packages)
endif()
# The tool as a person runs it (under Wine in the Windows build).
add_test(NAME kxd-cli COMMAND ${CMAKE_SOURCE_DIR}/tests/unit/kxd_cli.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
                              $<TARGET_FILE:dovorez-kxd>)
set_tests_properties(kxd-cli PROPERTIES LABELS unit)
if(DOVOREZ_SANITIZE)
  set_property(TEST kxd-cli APPEND PROPERTY ENVIRONMENT DOVOREZ_SANITIZED=1)
endif()
if(DOVOREZ_ANKI_LIBRARIES)
  set_property(TEST kxd-cli APPEND PROPERTY ENVIRONMENT DOVOREZ_ANKI_PACKAGES=${anki_dir})
endif()
# The committed sample is exactly what pack makes of its TSV.
add_test(NAME sample-quiz COMMAND ${CMAKE_COMMAND} -E compare_files
         ${CMAKE_BINARY_DIR}/samples/quiz.kxd ${CMAKE_SOURCE_DIR}/samples/quiz.kxd)
set_tests_properties(sample-quiz PROPERTIES LABELS unit)

add_executable(dovorez_unit_tests
  tests/unit/test_text.cpp
  tests/unit/test_settings.cpp
  tests/unit/test_startup.cpp
  tests/unit/test_launch.cpp
  tests/unit/test_hack_options.cpp
  tests/unit/test_backend_choice.cpp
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
  tests/unit/test_back_buffer.cpp
  tests/unit/test_screen_sign.cpp
  tests/unit/test_preview_sign.cpp
  tests/unit/test_sign_loop.cpp
  tests/unit/test_sign_set_loop.cpp
  tests/unit/test_settings_dialog.cpp
)
target_link_libraries(dovorez_display_tests PRIVATE dovorez_core GTest::gtest_main)
target_include_directories(dovorez_display_tests PRIVATE tests)
if(NOT WIN32)
  # The Wayland window's buffer bookkeeping: pure, tested on every Linux build.
  target_sources(dovorez_display_tests PRIVATE src/platform/wayland/frame_schedule.cpp
                                               tests/unit/test_frame_schedule.cpp)
endif()
add_test(NAME display COMMAND dovorez_display_tests)
set_tests_properties(display PROPERTIES LABELS unit)

# The mutation tool's own tests (it is a program of its own, in Python).
if(NOT WIN32)
  add_test(NAME mutate-tool COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/mutate/test_mutate.py)
  set_tests_properties(mutate-tool PROPERTIES LABELS unit)
endif()
