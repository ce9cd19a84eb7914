# Warnings and Qt strictness shared by every target.
add_library(kavrel_flags INTERFACE)
target_compile_options(kavrel_flags INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
target_compile_definitions(kavrel_flags INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER QT_NO_KEYWORDS)

# A Release build on Linux lays out the start-up module's first-screen functions side by side
# (src/startup_order.txt, written by tools/startup_order): a cold start then faults in a few pages
# of its code instead of pages from all over it. It needs each function in a section of its own
# and a linker that orders sections by symbol.
set(KAVREL_STARTUP_ORDER OFF)
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" KAVREL_HAS_LLD)
  if(KAVREL_HAS_LLD)
    set(KAVREL_STARTUP_ORDER ON)
    target_compile_options(kavrel_flags INTERFACE -ffunction-sections)
  endif()
endif()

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

# Jumbo builds: a target's sources compile a dozen to one translation unit, so the headers are
# parsed once per batch instead of once per file. A clean build then takes a fraction of the
# compiler time; turn it off for quick edit-compile cycles on a single file.
option(KAVREL_UNITY_BUILD "Compile each target's sources in batches" ON)
set(KAVREL_UNITY_BATCH_SIZE 12 CACHE STRING "Sources per batch of a jumbo build")
# Sources that cannot share a translation unit with their neighbours (paths from the top).
set(KAVREL_UNITY_ALONE
  tests/e2e/one_store_e2e_test.cpp
  tests/e2e/pupil_life_e2e_test.cpp
  tests/e2e/office_records_e2e_test.cpp
  tests/e2e/document_numbers_e2e_test.cpp
)
function(kavrel_unity_build target)
  if(NOT KAVREL_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KAVREL_UNITY_BATCH_SIZE})
  list(TRANSFORM KAVREL_UNITY_ALONE PREPEND "${CMAKE_SOURCE_DIR}/" OUTPUT_VARIABLE alone)
  if(alone)
    set_source_files_properties(${alone} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# Sources of one directory, found anew on every build so new files need no CMake edit.
function(kavrel_glob out dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/api_base_check.cmake)

# A target of one source a header under `dir`, each including only that header, so no header
# builds only by the order of its users' includes (the shared precompiled header would hide it).
# The sanitizer build compiles the same text, so it skips the check.
function(kavrel_header_check name dir)
  if(NOT KAVREL_BUILD_TESTS OR CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    return()
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${dir}/*.h)
  set(checks)
  foreach(header ${headers})
    file(RELATIVE_PATH rel ${dir} ${header})
    string(MAKE_C_IDENTIFIER ${rel} id)
    set(check ${CMAKE_CURRENT_BINARY_DIR}/${name}/${id}.cpp)
    file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${rel}\"\n")
    list(APPEND checks ${check})
  endforeach()
  add_library(${name} OBJECT ${checks})
  target_include_directories(${name} PRIVATE ${dir})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_compile_options(${name} PRIVATE -O0 -g0)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
endfunction()
