# Noto Sans is built in so every document can print "₹" even when no font is fetched.
if(TARGET kavrel_area_print)
  qt_add_resources(PRINT_FONT_SOURCES ${CMAKE_CURRENT_LIST_DIR}/print_fonts.qrc)
  target_sources(kavrel_area_print PRIVATE ${PRINT_FONT_SOURCES})
  target_compile_definitions(kavrel_area_print PRIVATE KAVREL_FONT_BASE="${KAVREL_FONT_BASE}")
endif()
