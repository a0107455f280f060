# Core unit tests: the same sources run natively and, in the Windows build,
# as Windows programs under Wine through CMAKE_CROSSCOMPILING_EMULATOR.
add_executable(dovorez_unit_tests
  tests/unit/test_text.cpp
  tests/unit/test_settings.cpp
  tests/unit/test_startup.cpp
  tests/unit/test_messages.cpp
  tests/unit/test_questions.cpp
)
target_link_libraries(dovorez_unit_tests PRIVATE dovorez_core GTest::gtest_main)
target_include_directories(dovorez_unit_tests PRIVATE tests)
add_test(NAME unit COMMAND dovorez_unit_tests)
set_tests_properties(unit PROPERTIES LABELS unit)
