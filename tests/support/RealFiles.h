#pragma once
// Sample files written by other programs live beside the repository, in the
// folder SKYBENCH_TESTDATA_DIR (a CMake cache setting). A checkout without
// that folder skips the tests that read them, saying why; a folder that is
// there but lacks a file fails them.
//
// A test that reads the folder begins with SKYBENCH_REQUIRE_REAL_FILES();
// in a window test (Qt Test, whose header comes first) it skips with QSKIP,
// elsewhere with GTEST_SKIP.
#include <filesystem>
#include <string>

#ifdef QTEST_H

#define SKYBENCH_REQUIRE_REAL_FILES()                              \
  if (!std::filesystem::is_directory(SKYBENCH_TESTDATA_DIR))       \
  QSKIP(("The real sample files are not at " SKYBENCH_TESTDATA_DIR \
         " (configure with -DSKYBENCH_TESTDATA_DIR=...)"))

#else

#include <gtest/gtest.h>

#define SKYBENCH_REQUIRE_REAL_FILES()                                          \
  if (!std::filesystem::is_directory(SKYBENCH_TESTDATA_DIR))                   \
  GTEST_SKIP() << "The real sample files are not at " << SKYBENCH_TESTDATA_DIR \
               << " (configure with -DSKYBENCH_TESTDATA_DIR=...)"

#endif
