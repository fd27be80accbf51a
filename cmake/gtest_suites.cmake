# Run as a script (cmake -P) after a test binary is built: lists the binary's tests and writes
# CTEST_FILE, which registers one ctest entry per test suite, named <PREFIX><suite>, running that
# suite's tests in one process (--gtest_filter=<suite>.*), and sets `suites` to the entries' names.
#
# Variables: TEST_EXECUTABLE, CTEST_FILE, PREFIX, WORKING_DIRECTORY.

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  TIMEOUT 120
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()

# Suite lines start in the first column and end with a dot (a typed or parameterised suite adds a
# comment after it); test lines are indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(names "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND script "add_test([==[${PREFIX}${suite}]==] [==[${TEST_EXECUTABLE}]==] "
                         "[==[--gtest_filter=${suite}.*]==])\n")
    string(APPEND names " [==[${PREFIX}${suite}]==]")
  endif()
endforeach()
if(names STREQUAL "")
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no tests")
endif()
file(WRITE "${CTEST_FILE}" "${script}set(suites${names})\n")
