# The platforms' text rasterisers against the installed font files. The line
# box tool measures the same fonts in both builds; the Windows build's test
# compares its GDI figures (under Wine) with the Linux build's FreeType ones.
if(NOT WIN32)
  add_executable(dovorez_font_tests tests/fonts/test_ft_text.cpp)
  target_link_libraries(dovorez_font_tests PRIVATE dovorez_text GTest::gtest_main)
  target_include_directories(dovorez_font_tests PRIVATE tests)
  add_test(NAME fonts COMMAND dovorez_font_tests)
  set(lsan "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/fonts/lsan.supp")
  set_tests_properties(fonts PROPERTIES LABELS unit ENVIRONMENT "${lsan}")
  # A machine without any Japanese face: fontconfig is told of DejaVu only.
  set(no_japanese ${CMAKE_BINARY_DIR}/fonts-no-japanese)
  file(WRITE ${no_japanese}/fonts.conf
       "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
       "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
       "  <cachedir>${no_japanese}/cache</cachedir>\n</fontconfig>\n")
  add_test(NAME fonts-no-japanese COMMAND dovorez_font_tests --gtest_filter=NoJapaneseFace.*)
  set_tests_properties(fonts-no-japanese PROPERTIES LABELS unit
                       ENVIRONMENT "FONTCONFIG_FILE=${no_japanese}/fonts.conf;DOVOREZ_NO_JAPANESE_FACE=1;${lsan}")
  # A Japanese locale, where fontconfig lists the IPA faces by their Japanese names first.
  add_test(NAME fonts-japanese-names COMMAND dovorez_font_tests --gtest_filter=FontNames.*)
  set_tests_properties(fonts-japanese-names PROPERTIES LABELS unit
                       ENVIRONMENT "FC_LANG=ja;DOVOREZ_JAPANESE_NAMES=1;${lsan}")
  # Faces that are neither TrueType nor OpenType: the URW Type 1 fonts only.
  set(type1 ${CMAKE_BINARY_DIR}/fonts-type1)
  file(WRITE ${type1}/fonts.conf
       "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
       "  <dir>/usr/share/fonts/type1/urw-base35</dir>\n"
       "  <cachedir>${type1}/cache</cachedir>\n</fontconfig>\n")
  add_test(NAME fonts-type1 COMMAND dovorez_font_tests --gtest_filter=Type1Face.*)
  set_tests_properties(fonts-type1 PROPERTIES LABELS unit
                       ENVIRONMENT "FONTCONFIG_FILE=${type1}/fonts.conf;DOVOREZ_TYPE1_FACES=1;${lsan}")

  # Fonts made for the tests from DejaVu Sans, each with line metrics of
  # another kind (Debian's python3 has fontTools: python3-fonttools).
  set(crafted ${CMAKE_BINARY_DIR}/fonts-crafted)
  set(crafted_files ${crafted}/DOVorezHhea.ttf ${crafted}/DOVorezNoOS2.ttf ${crafted}/DOVorezTypo.ttf
                    ${crafted}/DOVorezPair.ttc ${crafted}/DOVorezFlat.ttf ${crafted}/DOVorezThin.ttf
                    ${crafted}/DOVorezDot.ttf ${crafted}/DOVorezReturn.ttf ${crafted}/DOVorezBitmap.otb
                    ${crafted}/ipag.ttf ${crafted}/fonts.conf)
  add_custom_command(OUTPUT ${crafted_files}
                     COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/fonts/make_test_fonts.py ${crafted}
                     DEPENDS ${CMAKE_SOURCE_DIR}/tests/fonts/make_test_fonts.py VERBATIM)
  add_custom_target(crafted_fonts DEPENDS ${crafted_files})
  add_dependencies(dovorez_font_tests crafted_fonts)
  add_test(NAME fonts-crafted COMMAND dovorez_font_tests --gtest_filter=CraftedFace.*)
  set_tests_properties(fonts-crafted PROPERTIES LABELS unit
                       ENVIRONMENT "FONTCONFIG_FILE=${crafted}/fonts.conf;DOVOREZ_CRAFTED_FACES=1;${lsan}")

  add_executable(line_metrics tests/fonts/line_metrics.cpp)
  target_link_libraries(line_metrics PRIVATE dovorez_text)
else()
  add_executable(line_metrics tests/fonts/line_metrics.cpp src/platform/win32/win32_text.cpp)
  target_link_libraries(line_metrics PRIVATE dovorez_core gdi32)
  set(DOVOREZ_LINUX_BUILD ${CMAKE_SOURCE_DIR}/build/linux CACHE PATH "Linux build with pixel_check")
  add_test(NAME fonts-gdi-freetype COMMAND ${CMAKE_SOURCE_DIR}/tests/fonts/compare_line_metrics.sh
           $<TARGET_FILE:line_metrics> ${DOVOREZ_LINUX_BUILD}/line_metrics)
  set_tests_properties(fonts-gdi-freetype PROPERTIES LABELS unit TIMEOUT 300)
endif()
