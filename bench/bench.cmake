if(NOT CMAKE_CROSSCOMPILING)
  add_executable(dovorez-bench bench/bench_main.cpp bench/bench_questions.cpp bench/bench_tick.cpp
                               bench/bench_decks.cpp)
  target_link_libraries(dovorez-bench PRIVATE dovorez_core dovorez_kxd benchmark::benchmark)
  # The 50,000-note package of tests/unit/make_anki_packages.py.
  add_dependencies(dovorez-bench anki_packages)
  target_compile_definitions(dovorez-bench PRIVATE DOVOREZ_ANKI_PACKAGES_DIR="${anki_dir}")
  target_include_directories(dovorez-bench PRIVATE tests)
  # Built and run briefly by the test command, so it cannot rot.
  add_test(NAME bench-smoke COMMAND dovorez-bench --benchmark_min_time=0.01
           --benchmark_filter=BM_LoadQuestions|BM_LoadSparse3GB|BM_Tick/1920/1080|BM_ImportDeck)
  set_tests_properties(bench-smoke PROPERTIES LABELS unit)
endif()
