# Run by ctest (through the include file tarsel_add_test writes) whenever a
# test binary is newer than its list: asks the binary for its GoogleTest
# suites and registers each suite as one ctest test.
#
# One process per suite rather than per test case: starting a test process
# (loading Qt, creating the application object) costs about a tenth of a
# second of CPU, more than most of our test cases take, and the suites of one
# binary still run side by side.
#
# `suite_timeouts`: "<suite>=<seconds>" words, space-separated, for suites
# whose own work needs more time than the binary's others.
function(tarsel_discover_suites exe list_file work_dir props suite_timeouts)
  execute_process(COMMAND "${exe}" --gtest_list_tests
                  WORKING_DIRECTORY "${work_dir}"
                  TIMEOUT 60
                  RESULT_VARIABLE result
                  OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${exe} failed (${result}):\n${output}\n${errors}")
  endif()
  # A suite line starts at column 0 and ends with a dot, perhaps followed by
  # a comment (typed suites); its cases follow, indented.
  string(REPLACE ";" "," output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  separate_arguments(suite_timeouts)
  set(script "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      string(APPEND script
        "add_test([==[${suite}]==] [==[${exe}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${work_dir}]==] ${props})\n")
      foreach(entry IN LISTS suite_timeouts)
        if(entry MATCHES "^${suite}=([0-9]+)$")
          string(APPEND script "set_tests_properties([==[${suite}]==] PROPERTIES TIMEOUT ${CMAKE_MATCH_1})\n")
        endif()
      endforeach()
    endif()
  endforeach()
  file(WRITE "${list_file}" "${script}")
endfunction()
