/*
 * Runs Python scripts for independent reference values: PythonOutput captures the whole output,
 * and PythonNumbers turns it into doubles.
 */
#include "tests/support/PythonNumbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <sstream>

#include "data/FileIO.h"
#include "tests/support/RunTool.h"
#include "tests/support/VyrSim.h"

namespace sky::test {

std::string PythonOutput(const std::string& script, const std::vector<std::string>& args) {
  TempDir dir;
  const std::string out = dir.Path() + "/python.out";
  // With -c, the entries after the script reach it as sys.argv[1:]. Standard error shares the
  // file, so a traceback appears in the failure message.
  std::vector<std::string> command = {"/usr/bin/python3", "-c", script};
  command.insert(command.end(), args.begin(), args.end());
  const int status = RunTool(command, out);
  std::string text;
  TryReadWholeFile(out, text);
  EXPECT_EQ(status, 0) << text;
  return text;
}

std::vector<double> PythonNumbers(const std::string& script, const std::vector<std::string>& args) {
  std::istringstream in(PythonOutput(script, args));
  std::vector<double> numbers;
  std::string word;
  while (in >> word) {
    double value = 0;
    // from_chars ignores the locale, so a decimal-comma locale cannot change the reading. A word
    // that fails is reported and skipped, which leaves a shorter list.
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size()) {
      ADD_FAILURE() << "Python printed " << word;
      continue;
    }
    numbers.push_back(value);
  }
  return numbers;
}

}  // namespace sky::test
