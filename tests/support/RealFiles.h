#pragma once
// Sample files written by other programs live beside the repository, in the
// folder SKYBENCH_TESTDATA_DIR (a CMake cache setting). A checkout without
// that folder skips the tests that read them, saying why; a folder that is
// there but lacks a file fails them. In a Qt Test program (<QTest> included
// first) the skip is a QSKIP, elsewhere a GoogleTest skip.
#include <filesystem>
#include <string>

#ifdef QTEST_H

#define SKYBENCH_REQUIRE_REAL_FILES()                             \
  if (!std::filesystem::is_directory(SKYBENCH_TESTDATA_DIR))      \
  QSKIP("The real sample files are not at " SKYBENCH_TESTDATA_DIR \
        " (configure with -DSKYBENCH_TESTDATA_DIR=...)")

#else

#include <gtest/gtest.h>

#define SKYBENCH_REQUIRE_REAL_FILES()                                          \
  if (!std::filesystem::is_directory(SKYBENCH_TESTDATA_DIR))                   \
  GTEST_SKIP() << "The real sample files are not at " << SKYBENCH_TESTDATA_DIR \
               << " (configure with -DSKYBENCH_TESTDATA_DIR=...)"

#endif
