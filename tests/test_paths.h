// Where a test program finds the source tree, the program and the tools it
// runs, and the folder for what it keeps for a person to look at. The build
// gives each test program these values in a source file of its own
// (CMakeLists.txt, mc_test_paths), not on the compiler's command line: the
// test sources then hold no path of the clone they are built in, compile alike
// in every clone, and the compiler cache serves them from one clone to
// another. Every source of a test program sees this header first (it leads
// the test programs' precompiled header). A value its program was not given
// fails the program's link.
#pragma once

extern const char mc_source_dir[];
extern const char mc_test_output_dir[];
extern const char mc_program[];
extern const char mc_tools_dir[];
extern const char mc_planted_races[];
extern const char mc_planted_races_glib_checked[];

// The source tree.
#define MC_SOURCE_DIR mc_source_dir
// Where a test keeps what a person may look at (pictures), never the sources.
#define MC_TEST_OUTPUT_DIR mc_test_output_dir
// The program, for the windowed test programs.
#define MC_PROGRAM mc_program
// The tools (build/tools), for the other test programs.
#define MC_TOOLS_DIR mc_tools_dir
// The checker's canary's planted races (the ThreadSanitizer tree's tsan_tests).
#define MC_PLANTED_RACES mc_planted_races
#define MC_PLANTED_RACES_GLIB_CHECKED mc_planted_races_glib_checked
