# Golden boards: the sign's pixels after fixed ticks with a fixed seed.
if(NOT WIN32)
  add_executable(dovorez_golden_tests tests/golden/test_golden.cpp)
  target_link_libraries(dovorez_golden_tests PRIVATE dovorez_png GTest::gtest_main)
  target_include_directories(dovorez_golden_tests PRIVATE tests)
  target_compile_definitions(dovorez_golden_tests PRIVATE
    DOVOREZ_GOLDEN_DIR="${CMAKE_SOURCE_DIR}/tests/golden/data")
  add_test(NAME golden COMMAND dovorez_golden_tests)
  set_tests_properties(golden PROPERTIES LABELS golden)
endif()
