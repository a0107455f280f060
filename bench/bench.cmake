if(NOT CMAKE_CROSSCOMPILING)
  add_executable(dovorez-bench bench/bench_main.cpp bench/bench_questions.cpp)
  target_link_libraries(dovorez-bench PRIVATE dovorez_core benchmark::benchmark)
endif()
