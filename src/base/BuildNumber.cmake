# Run at every build: counts the commits of the source tree and writes the
# build-number header, but only when the number changed, so nothing rebuilds
# needlessly. Without git or a repository the build's date and hour serve.
#   -DSOURCE_DIR=<tree> -DOUTPUT=<header> -DGIT_EXECUTABLE=<git or empty>
set(count "")
if(GIT_EXECUTABLE)
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" rev-list --count HEAD
    WORKING_DIRECTORY "${SOURCE_DIR}"
    OUTPUT_VARIABLE count
    ERROR_QUIET
    RESULT_VARIABLE result
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0 OR NOT count MATCHES "^[0-9]+$")
    set(count "")
  endif()
endif()
if(count STREQUAL "")
  string(TIMESTAMP count "%Y%m%d.%H")
endif()
set(content "// Generated at build time; do not edit.\n#pragma once\n#define TARSEL_BUILD_NUMBER \"${count}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
else()
  set(old "")
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()
