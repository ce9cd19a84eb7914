# Warnings and Qt strictness shared by every target.
add_library(kavrel_flags INTERFACE)
target_compile_options(kavrel_flags INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
target_compile_definitions(kavrel_flags INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER QT_NO_KEYWORDS)

# One precompiled header (Qt Core/Network, QCoro, nlohmann) reused by every target.
add_library(kavrel_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_dummy.cpp)
target_link_libraries(kavrel_pch PUBLIC kavrel_flags Qt6::Core Qt6::Network QCoro6::Core nlohmann_json::nlohmann_json)
target_precompile_headers(kavrel_pch PRIVATE
  <QtCore/QtCore> <QtNetwork/QNetworkAccessManager> <QtNetwork/QNetworkReply>
  <qcoro6/qcoro/qcorotask.h> <nlohmann/json.hpp>
  <optional> <vector> <string> <memory> <functional>)

function(kavrel_use_pch target)
  set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM kavrel_pch)
endfunction()

# Sources of one directory, found anew on every build so new files need no CMake edit.
function(kavrel_glob out dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/api_base_check.cmake)
