#pragma once
// Runs an outside checker (gpsbabel, xmllint, openssl, python) from a test.
#include <string>
#include <vector>

namespace sky::test {

// Runs a program with arguments (no shell), its standard output and error sent
// to outPath; returns its exit status, or -1 when it could not be run.
int RunTool(const std::vector<std::string>& args, const std::string& outPath);

}  // namespace sky::test

namespace sky::test {

// Reads a file with gpsbabel (`format` as gpsbabel names it: "igc", "kml") and
// returns how many track points it found; -1 when gpsbabel refused the file
// (its messages are then in `workDir`/gpsbabel.log).
long GpsbabelTrackPoints(const std::string& format, const std::string& file,
                         const std::string& workDir);

}  // namespace sky::test
