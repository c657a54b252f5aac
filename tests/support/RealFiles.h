#pragma once
// Sample files written by other programs live beside the repository, in the
// folder SKYBENCH_TESTDATA_DIR (a CMake cache setting). A checkout without
// that folder skips the tests that read them, saying why; a folder that is
// there but lacks a file fails them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#define SKYBENCH_REQUIRE_REAL_FILES()                                          \
  if (!std::filesystem::is_directory(SKYBENCH_TESTDATA_DIR))                   \
  GTEST_SKIP() << "The real sample files are not at " << SKYBENCH_TESTDATA_DIR \
               << " (configure with -DSKYBENCH_TESTDATA_DIR=...)"

// The same for window tests (Qt Test).
#define SKYBENCH_QREQUIRE_REAL_FILES()                       \
  if (!std::filesystem::is_directory(SKYBENCH_TESTDATA_DIR)) \
  QSKIP(("The real sample files are not at " + std::string(SKYBENCH_TESTDATA_DIR)).c_str())
