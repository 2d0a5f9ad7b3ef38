# Test registration shared by every test folder.
#
#   tarsel_add_test(<binary> SOURCES <files...> [LIBS <targets...>] [X11] [KEYRING] [TIMEOUT <s>])
#
# Each GoogleTest case becomes one ctest test (discovered when ctest runs, so
# building never starts a test binary). X11 tests take the "x11" resource lock
# and run on the Xvfb display that the test script starts; KEYRING tests need
# the private session bus with an unlocked keyring that the script starts.
include(GoogleTest)
find_package(GTest REQUIRED)

function(tarsel_add_test name)
  cmake_parse_arguments(T "X11;KEYRING" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin)
  target_link_libraries(${name} PRIVATE tarsel_test_support ${T_LIBS} GTest::gtest GTest::gmock)
  # Each property value is a single item: a list value would be split into
  # separate properties on its way through test discovery.
  set(props TIMEOUT ${T_TIMEOUT} ENVIRONMENT "TARSEL_RESOURCES=${TARSEL_RESOURCES_DIR}")
  if(T_X11)
    list(APPEND props RESOURCE_LOCK x11 ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:xcb")
  endif()
  if(T_KEYRING)
    list(APPEND props LABELS keyring)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()
