# Test registration shared by every test folder.
#
#   tarsel_add_test(<binary> SOURCES <files...> [LIBS <targets...>] [X11] [KEYRING] [WM] [TIMEOUT <s>]
#                   [SUITE_TIMEOUTS <suite>=<s>...])
#
# TIMEOUT (120 s unless given) is doubled in a sanitized build; so is each of
# SUITE_TIMEOUTS, the time of a suite whose own work needs more than that.
#
# Each GoogleTest suite becomes one ctest test, running that suite's cases in
# one process (discovered when ctest runs, so building never starts a test
# binary; see cmake/TarselSuiteDiscovery.cmake). A suite any of whose cases
# was skipped (and none failed) is reported as skipped, and the test script
# names the skipped cases with their reasons. X11 tests take the "x11" resource lock
# and run on the Xvfb display that the test script starts; KEYRING tests need
# the private session bus with an unlocked keyring that the script starts.
# WM tests need a real window manager: they require the "wm" fixture, a
# second Xvfb display run by openbox that ctest starts before the first such
# test and ends after the last (scripts/wm-display.sh), so runs without them
# pay nothing. They find the display in the file TARSEL_WM_STATE_FILE names.
find_package(GTest REQUIRED)

set(TARSEL_WM_STATE_FILE ${CMAKE_BINARY_DIR}/wm-display.state)

# The setup and cleanup of the "wm" fixture, defined once.
function(tarsel_add_wm_fixture)
  get_property(done GLOBAL PROPERTY TARSEL_WM_FIXTURE)
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY TARSEL_WM_FIXTURE TRUE)
  set(script ${CMAKE_SOURCE_DIR}/scripts/wm-display.sh)
  add_test(NAME wm_display_start COMMAND bash ${script} start ${TARSEL_WM_STATE_FILE})
  add_test(NAME wm_display_stop COMMAND bash ${script} stop ${TARSEL_WM_STATE_FILE})
  set_tests_properties(wm_display_start PROPERTIES FIXTURES_SETUP wm RESOURCE_LOCK wm TIMEOUT 60)
  set_tests_properties(wm_display_stop PROPERTIES FIXTURES_CLEANUP wm RESOURCE_LOCK wm TIMEOUT 60)
endfunction()

function(tarsel_add_test name)
  cmake_parse_arguments(T "X11;KEYRING;WM" "TIMEOUT" "SOURCES;LIBS;SUITE_TIMEOUTS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # The daemons and libraries under test run several times slower with the
  # sanitizers' checks, and a suite's time grows with the machine's load:
  # the time-out, there to end a hung suite, grows with them.
  set(suite_timeouts "")
  foreach(entry IN LISTS T_SUITE_TIMEOUTS)
    if(NOT entry MATCHES "^([^=]+)=([0-9]+)$")
      message(FATAL_ERROR "tarsel_add_test(${name}): SUITE_TIMEOUTS wants <suite>=<seconds>, not ${entry}")
    endif()
    set(suite "${CMAKE_MATCH_1}")
    set(seconds "${CMAKE_MATCH_2}")
    if(TARSEL_SANITIZE)
      math(EXPR seconds "${seconds} * 2")
    endif()
    string(APPEND suite_timeouts " ${suite}=${seconds}")
  endforeach()
  if(TARSEL_SANITIZE)
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 2")
  endif()
  add_executable(${name} ${T_SOURCES})
  # A test binary compiles its files as one unity unit too, which is most of
  # the build's time saved. Two test files of one binary therefore never
  # define same-named helpers in anonymous namespaces: a file that wants
  # short local names (call, data, kRoot) puts everything after its includes
  # in a namespace named after the file.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin
                                           UNITY_BUILD ON)
  target_link_libraries(${name} PRIVATE tarsel_test_support ${T_LIBS} GTest::gtest GTest::gmock)
  # Each property value is a single item, written bracket-quoted into the
  # list of suites.
  set(props TIMEOUT ${T_TIMEOUT} ENVIRONMENT "TARSEL_RESOURCES=${TARSEL_RESOURCES_DIR}" SKIP_RETURN_CODE 77)
  if(T_X11)
    list(APPEND props RESOURCE_LOCK x11 ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:xcb")
  endif()
  if(T_KEYRING)
    list(APPEND props LABELS keyring)
  endif()
  if(T_WM)
    tarsel_add_wm_fixture()
    list(APPEND props FIXTURES_REQUIRED wm RESOURCE_LOCK wm LABELS wm)
    target_compile_definitions(${name} PRIVATE TARSEL_WM_STATE_FILE="${TARSEL_WM_STATE_FILE}")
  endif()
  set(props_text "")
  foreach(item IN LISTS props)
    string(APPEND props_text " [==[${item}]==]")
  endforeach()
  set(exe ${CMAKE_BINARY_DIR}/tests-bin/${name})
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include_file}
"if(EXISTS [==[${exe}]==])
  if(NOT EXISTS [==[${list_file}]==] OR
     NOT [==[${list_file}]==] IS_NEWER_THAN [==[${exe}]==] OR
     NOT [==[${list_file}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    include([==[${CMAKE_SOURCE_DIR}/cmake/TarselSuiteDiscovery.cmake]==])
    tarsel_discover_suites([==[${exe}]==] [==[${list_file}]==] [==[${CMAKE_CURRENT_BINARY_DIR}]==]
                           [=[${props_text}]=] [==[${suite_timeouts}]==])
  endif()
  include([==[${list_file}]==])
else()
  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
