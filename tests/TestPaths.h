#pragma once

// Folders and files of this checkout and its build that the tests read. Each test binary defines
// the ones it uses in a source file the build writes (vosket_test_paths in cmake/vosket.cmake),
// not on the compiler's command line: no other test file's compile then names the checkout's
// folder, and the compiler cache serves the test files of one checkout to every other.

namespace test_paths {
extern const char source_dir[];   // the checkout
extern const char test_data[];    // tests/data of the checkout
extern const char respack_dir[];  // build/<kind>/respack: the sample folder and fixtures
extern const char picture_dir[];  // where a binary's pictures land for a look
extern const char program[];      // the built program
extern const char journey_dir[];  // where the program journeys keep their runs
extern const char loader_fixtures[];
extern const char car_fixtures[];
extern const char respack_names[];
extern const char respack_quads[];
extern const char quads_expect[];
}  // namespace test_paths

#define VOSKET_SOURCE_DIR ::test_paths::source_dir
#define VOSKET_TEST_DATA ::test_paths::test_data
#define VOSKET_RESPACK_DIR ::test_paths::respack_dir
#define VOSKET_PICTURE_DIR ::test_paths::picture_dir
#define VOSKET_PROGRAM ::test_paths::program
#define VOSKET_JOURNEY_DIR ::test_paths::journey_dir
#define VOSKET_LOADER_FIXTURES ::test_paths::loader_fixtures
#define VOSKET_CAR_FIXTURES ::test_paths::car_fixtures
#define VOSKET_RESPACK_NAMES ::test_paths::respack_names
#define VOSKET_RESPACK_QUADS ::test_paths::respack_quads
#define VOSKET_QUADS_EXPECT ::test_paths::quads_expect
