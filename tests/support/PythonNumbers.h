#pragma once
// Independent computations for tests: runs a Python script with
// /usr/bin/python3 (standard library only) and reads the numbers it prints.
#include <string>
#include <vector>

namespace sky::test {

// Runs `script` with the arguments; returns every whitespace-separated number
// of its output, in order. Fails the calling test (and returns what was read)
// when Python fails or prints something that is no number.
std::vector<double> PythonNumbers(const std::string& script,
                                  const std::vector<std::string>& args = {});

// Runs `script` with the arguments; returns its whole output (standard
// output and error). Fails the calling test when Python does not exit with 0.
std::string PythonOutput(const std::string& script, const std::vector<std::string>& args = {});

}  // namespace sky::test
