# Build helpers shared by every subsystem folder.

# The sample-resource generator (tools/respack) and the fixture scripts run under the system's
# interpreter, which sees the Debian packages scripts/setup installs (python3-pil), unless one is
# chosen with -DPython3_EXECUTABLE; an interpreter found first on PATH (a version manager's) may
# not. Set before any folder looks for Python.
if(NOT Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "Python 3 interpreter of the sample-resource generator")
endif()

if(VOSKET_SANITIZE)
  add_compile_options(-fsanitize=${VOSKET_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${VOSKET_SANITIZE})
  if(VOSKET_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

# Warnings for the project's own targets (not for system headers).
function(vosket_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # g++ 12 reports overlapping copies inside libstdc++'s std::string (operator+ of a C string and
  # a temporary string, inlined at -O2 and above) that cannot happen: GCC bug 105651. Off for
  # that compiler's optimised builds only, where it fires.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
  endif()
  if(VOSKET_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# vosket_library(<name> [DEPS <targets or libraries>...] [EXCLUDE <file names>...])
# Builds every .cpp file under the calling folder into the static library vosket_<name>.
# Headers are included from the project root: #include "runtime/lang/String.h".
function(vosket_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "/${ex}$")
  endforeach()
  add_library(vosket_${name} STATIC ${srcs})
  target_include_directories(vosket_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(vosket_${name} PUBLIC ${ARG_DEPS})
  vosket_warnings(vosket_${name})
endfunction()

# The given libraries of the project in one link group: lower subsystems call a few functions of
# higher ones through plain declarations, so the linker rescans the group. Each must be a target
# defined before the call.
function(vosket_link_group out)
  foreach(lib IN LISTS ARGN)
    if(NOT TARGET ${lib})
      message(FATAL_ERROR "vosket_link_group: no library target named ${lib}")
    endif()
  endforeach()
  list(JOIN ARGN "," joined)
  set(${out} "$<LINK_GROUP:RESCAN,${joined}>" PARENT_SCOPE)
endfunction()

# vosket_test_paths(<target> <NAME> <path> [<NAME> <path>]...)
# Gives a test binary the paths tests/TestPaths.h names (VOSKET_RESPACK_DIR is ::test_paths::
# respack_dir), each defined in a source file written into the build folder. Test files then carry
# no path of the checkout in their compile, so that the compiler cache serves them to any checkout.
# A path may hold generator expressions ($<TARGET_FILE:...>).
function(vosket_test_paths target)
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args name value)
    string(REGEX REPLACE "^VOSKET_" "" variable "${name}")
    string(TOLOWER "${variable}" variable)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths/${variable}.cpp)
    file(GENERATE OUTPUT ${file} CONTENT
"// Written by the build: where this checkout keeps ${name}.
#include \"tests/TestPaths.h\"

namespace test_paths {
extern const char ${variable}[] = \"${value}\";
}  // namespace test_paths
")
    set_source_files_properties(${file} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    target_sources(${target} PRIVATE ${file})
  endwhile()
endfunction()

# vosket_tests(<subsystem> [OWN_MAIN] [EACH_TEST] [COST <n>] LIBS <libraries>...)
# One GoogleTest binary per subsystem from every .cpp file of the calling folder. OWN_MAIN: the
# folder defines main() itself (for a global test environment). EACH_TEST: one ctest entry per
# test instead of per suite, for tests long enough that one process each costs little and a suite
# of them would run on alone. COST: ctest starts entries of a higher cost first (a clean build has
# no timings of earlier runs to order by), so that long tests do not start last.
function(vosket_tests sub)
  cmake_parse_arguments(ARG "OWN_MAIN;EACH_TEST" "COST" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${sub}_tests ${srcs})
  vosket_link_group(group ${ARG_LIBS})
  target_link_libraries(${sub}_tests PRIVATE ${group} GTest::gtest GTest::gmock Threads::Threads)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${sub}_tests PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${sub}_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  vosket_test_paths(${sub}_tests VOSKET_SOURCE_DIR "${CMAKE_SOURCE_DIR}"
                    VOSKET_TEST_DATA "${CMAKE_SOURCE_DIR}/tests/data")
  vosket_warnings(${sub}_tests)
  # The test framework and the standard headers most tests include, parsed once per binary: they
  # cost several seconds of every test file's compile otherwise. Our own headers stay out, so that
  # changing one recompiles only the files that include it.
  target_precompile_headers(${sub}_tests PRIVATE
    <gtest/gtest.h> <algorithm> <cstdint> <cstdlib> <cstring> <filesystem> <fstream> <functional>
    <memory> <string> <thread> <vector>)
  # Tracking each variable's location through the optimiser costs about a quarter of a test file's
  # compile at -O1 and above; the debugger shows fewer locals of test code without it, and the
  # sanitizers' reports (files, lines, frames) stay the same. The libraries keep it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${sub}_tests PRIVATE -fno-var-tracking-assignments)
  endif()
  set(properties)
  if(ARG_COST)
    list(APPEND properties COST ${ARG_COST})
  endif()
  if(VOSKET_SANITIZE MATCHES "thread")
    # Races inside the libraries we do not build (Mesa's rasteriser threads) are suppressed by
    # library name; options the caller sets in TSAN_OPTIONS are kept.
    list(APPEND properties ENVIRONMENT_MODIFICATION
      "TSAN_OPTIONS=string_append::suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
  endif()
  if(ARG_EACH_TEST)
    gtest_discover_tests(${sub}_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 1500 ${properties})
  else()
    vosket_test_suites(${sub}_tests ${sub}. ${properties})
  endif()
endfunction()

# vosket_test_suites(<test binary> <name prefix> [<test property> <value>]...)
# Registers one ctest entry per test suite of the binary, listed after each build of it
# (cmake/gtest_suites.cmake): a sanitized test process costs about half a second to start and end
# (a second with a GL context), more than most tests, so a suite's tests share one process while
# the suites run in parallel. Select entries with `ctest -R <suite>`, a single test with the
# binary's --gtest_filter. The time bound covers a whole suite.
function(vosket_test_suites target prefix)
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${target}> -D CTEST_FILE=${ctest_file}
            -D PREFIX=${prefix} -D WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}
            -P ${CMAKE_SOURCE_DIR}/cmake/gtest_suites.cmake
    BYPRODUCTS ${ctest_file}
    VERBATIM)
  # ctest reads the entries once the binary has been built and listed.
  set(properties "")
  foreach(word IN LISTS ARGN)
    string(APPEND properties " [==[${word}]==]")
  endforeach()
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake
    "if(EXISTS [==[${ctest_file}]==])\n"
    "  include([==[${ctest_file}]==])\n"
    "  set_tests_properties(\${suites} PROPERTIES WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]"
    " TIMEOUT 1500${properties})\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
endfunction()

# vosket_bench(<subsystem> LIBS <libraries>...)
# One Google Benchmark program per subsystem from every .cpp file of the calling folder.
function(vosket_bench sub)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(bench_${sub} ${srcs})
  vosket_link_group(group ${ARG_LIBS})
  target_link_libraries(bench_${sub} PRIVATE ${group} benchmark::benchmark_main Threads::Threads)
  target_include_directories(bench_${sub} PRIVATE ${CMAKE_SOURCE_DIR})
  vosket_warnings(bench_${sub})
endfunction()

find_package(Threads REQUIRED)
