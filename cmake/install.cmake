# The installed client: the program in bin, the application module beside its libraries in
# lib/kavrel-bot, the features, the feature groups and the heavy plug-ins in its plugins folder,
# where the program looks for them relative to itself. Every path inside is relative ($ORIGIN),
# so the tree starts from wherever it is copied.
include(GNUInstallDirs)
set(KAVREL_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/kavrel-bot)
if(NOT APPLE AND TARGET kavrel-bot)
  set_target_properties(kavrel-bot PROPERTIES INSTALL_RPATH "$ORIGIN/../${KAVREL_INSTALL_LIBDIR}")
  set_target_properties(kavrel_app PROPERTIES INSTALL_RPATH "$ORIGIN")
  set(_kavrel_loaded kavrel_features ${KAVREL_GROUP_TARGETS} kavrel_media kavrel_web kavrel_pdf)
  # beside each other (a group links the features) and over the application module
  set_target_properties(${_kavrel_loaded} PROPERTIES INSTALL_RPATH "$ORIGIN:$ORIGIN/..")
  install(TARGETS kavrel-bot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS kavrel_app LIBRARY DESTINATION ${KAVREL_INSTALL_LIBDIR})
  install(TARGETS ${_kavrel_loaded} LIBRARY DESTINATION ${KAVREL_INSTALL_LIBDIR}/plugins)
endif()
