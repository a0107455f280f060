if(NOT CMAKE_CROSSCOMPILING)
  add_executable(dovorez-bench bench/bench_main.cpp bench/bench_questions.cpp bench/bench_tick.cpp)
  target_link_libraries(dovorez-bench PRIVATE dovorez_core benchmark::benchmark)
  target_include_directories(dovorez-bench PRIVATE tests)
  # Built and run briefly by the test command, so it cannot rot.
  add_test(NAME bench-smoke COMMAND dovorez-bench --benchmark_min_time=0.01
           --benchmark_filter=BM_LoadQuestions|BM_LoadSparse3GB|BM_Tick/1920/1080)
  set_tests_properties(bench-smoke PROPERTIES LABELS unit)
endif()
