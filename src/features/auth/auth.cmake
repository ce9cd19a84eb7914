if(TARGET kavrel_area_auth)
  qt_add_resources(AUTH_RESOURCE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/auth_fonts.qrc)
  target_sources(kavrel_area_auth PRIVATE ${AUTH_RESOURCE_SOURCES})
  target_compile_definitions(kavrel_area_auth PRIVATE KAVREL_DEMO_PASSWORD="${KAVREL_DEMO_PASSWORD}"
    KAVREL_DEMO_EMAILS="${KAVREL_DEMO_EMAILS}")
endif()
