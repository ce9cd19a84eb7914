# Registers a GoogleTest executable's tests with CTest, one CTest test per test suite, named
# "<area>.<suite>" (test_fees's suite Billing is "fees.Billing"): a suite
# runs in one process, so the libraries are loaded and the application is set up once per suite
# instead of once per test (under the sanitizers that alone was half a second of every test).
#
# kavrel_test_suites(target [FILTER pattern] [SUFFIX text] [SLOTS n] [MEMORY n] [ENVIRONMENT_MODIFICATION value])
# lists the tests right after each link and writes the CTest lines into the build folder.
# FILTER keeps the suites whose name matches the regular expression (a leading "!" drops them);
# SUFFIX tells two registrations of one target apart. MEMORY is what a suite takes at most, in
# hundreds of megabytes, of the "memory" that the test presets' resource file holds.
#
# Run as a script (cmake -P), it does the listing itself.

if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                  OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE listed TIMEOUT 120)
  if(NOT listed EQUAL 0)
    message(FATAL_ERROR "${TEST_EXECUTABLE} could not list its tests (${listed}):\n${listing}${listing_errors}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites)
  set(counts)
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      if(suite MATCHES "(^|/)DISABLED_")
        set(suite "")
        continue()
      endif()
      if(FILTER)
        set(keep FALSE)
        if(FILTER MATCHES "^!(.*)$")
          if(NOT suite MATCHES "${CMAKE_MATCH_1}")
            set(keep TRUE)
          endif()
        elseif(suite MATCHES "${FILTER}")
          set(keep TRUE)
        endif()
        if(NOT keep)
          set(suite "")
          continue()
        endif()
      endif()
      list(APPEND suites "${suite}")
      set(count_${suite} 0)
    elseif(suite AND line MATCHES "^  ([^ ]+)")
      if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
        math(EXPR count_${suite} "${count_${suite}} + 1")
      endif()
    endif()
  endforeach()
  set(out "")
  foreach(suite IN LISTS suites)
    if(count_${suite} EQUAL 0)
      continue()
    endif()
    # each test keeps the two minutes it had alone
    math(EXPR timeout "120 * ${count_${suite}}")
    if(timeout GREATER 1800)
      set(timeout 1800)
    endif()
    # the end-to-end suites take seconds a test: they start first, so the quick ones fill in beside them
    set(cost ${count_${suite}})
    if(TEST_PREFIX STREQUAL "e2e")
      math(EXPR cost "${cost} * 20")
    endif()
    # named with the area, as two areas may each have a suite of one name
    set(name "${TEST_PREFIX}.${suite}")
    string(APPEND out "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
                      "set_tests_properties([==[${name}]==] PROPERTIES ENVIRONMENT [==[${TEST_ENVIRONMENT}]==] "
                      "TIMEOUT ${timeout} PROCESSORS ${TEST_SLOTS} COST ${cost}")
    if(TEST_MEMORY)
      string(APPEND out " RESOURCE_GROUPS [==[memory:${TEST_MEMORY}]==]")
    endif()
    if(TEST_ENVIRONMENT_MODIFICATION)
      string(APPEND out " ENVIRONMENT_MODIFICATION [==[${TEST_ENVIRONMENT_MODIFICATION}]==]")
    endif()
    string(APPEND out ")\n")
  endforeach()
  file(WRITE "${TEST_FILE}.new" "${out}")
  file(RENAME "${TEST_FILE}.new" "${TEST_FILE}")
  return()
endif()

set(KAVREL_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(kavrel_test_suites target)
  cmake_parse_arguments(arg "" "FILTER;SUFFIX;SLOTS;MEMORY;ENVIRONMENT;ENVIRONMENT_MODIFICATION" "" ${ARGN})
  if(NOT arg_SLOTS)
    set(arg_SLOTS 1)
  endif()
  set(tests_file ${CMAKE_CURRENT_BINARY_DIR}/${target}${arg_SUFFIX}_suites.cmake)
  string(REGEX REPLACE "^test_" "" prefix ${target})
  # the listing runs without the sanitizers' leak check, which only the tests themselves need
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            ${CMAKE_COMMAND} -DTEST_EXECUTABLE=$<TARGET_FILE:${target}> -DTEST_FILE=${tests_file} -DTEST_PREFIX=${prefix}
            "-DFILTER=${arg_FILTER}" "-DTEST_ENVIRONMENT=${arg_ENVIRONMENT}" -DTEST_SLOTS=${arg_SLOTS} -DTEST_MEMORY=${arg_MEMORY}
            "-DTEST_ENVIRONMENT_MODIFICATION=${arg_ENVIRONMENT_MODIFICATION}" -P ${KAVREL_TEST_SUITES_SCRIPT}
    BYPRODUCTS ${tests_file}
    VERBATIM)
  # a test file not written yet (the target not built) registers nothing, rather than failing ctest
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${tests_file})
  if(NOT EXISTS ${tests_file})
    file(WRITE ${tests_file} "")
  endif()
endfunction()
