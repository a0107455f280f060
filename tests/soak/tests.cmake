# Two minutes of the saver on a 3840x2160 screen and of the preview, side by
# side, and of dovorez.scr under Wine (the long runs are made by hand:
# tests/soak/soak.sh 1800 ...).
if(NOT WIN32 AND NOT DOVOREZ_SANITIZE)
  add_test(NAME soak-linux COMMAND ${CMAKE_SOURCE_DIR}/tests/soak/soak.sh 120
           screen:$<TARGET_FILE:dovorez> preview:$<TARGET_FILE:dovorez>)
  set_tests_properties(soak-linux PROPERTIES LABELS soak TIMEOUT 400 RUN_SERIAL TRUE)
endif()
if(WIN32)
  add_test(NAME soak-wine COMMAND ${CMAKE_SOURCE_DIR}/tests/soak/soak.sh 120 wine:$<TARGET_FILE:dovorez>)
  set_tests_properties(soak-wine PROPERTIES LABELS soak TIMEOUT 400 RUN_SERIAL TRUE)
endif()
