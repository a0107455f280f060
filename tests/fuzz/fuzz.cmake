# libFuzzer targets (clang, with AddressSanitizer and UndefinedBehaviorSanitizer).
# The test command runs each for about 20 seconds (label fuzz-smoke);
# scripts/fuzz runs them for as long as one likes.
set(DOVOREZ_FUZZ_SECONDS 20 CACHE STRING "seconds per target in the fuzz-smoke tests")
# Inputs are kept small enough for millions of runs: a few records, rows or lines.
set(max_len_loader 1100)
set(max_len_text 400)
set(max_len_settings 600)
set(max_len_cmdline 64)
set(max_len_pack 600)
foreach(target loader text settings cmdline pack)
  add_executable(fuzz_${target} ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_${target}.cpp)
  target_compile_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${target} PRIVATE dovorez_kxd)
  add_test(NAME fuzz-${target}
           COMMAND ${CMAKE_SOURCE_DIR}/tests/fuzz/run_fuzz.sh $<TARGET_FILE:fuzz_${target}>
                   ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${target} ${DOVOREZ_FUZZ_SECONDS}
                   -max_len=${max_len_${target}})
  set_tests_properties(fuzz-${target} PROPERTIES LABELS fuzz-smoke TIMEOUT 300)
endforeach()
