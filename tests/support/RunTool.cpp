/*
 * Runs outside programs with posix_spawnp and collects their output in a file. GpsbabelTrackPoints
 * counts the track rows of gpsbabel's CSV conversion.
 */
#include "tests/support/RunTool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>

extern char** environ;

namespace sky::test {

int RunTool(const std::vector<std::string>& args, const std::string& outPath) {
  std::vector<char*> argv;
  // The pointers refer into args, which lives until the spawn has finished.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // The dup2 follows the open, so standard error lands in the same file as standard output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  // A child ended by a signal also yields -1.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

long GpsbabelTrackPoints(const std::string& format, const std::string& file,
                         const std::string& workDir) {
  const std::string csv = workDir + "/gpsbabel.csv";
  if (RunTool({"gpsbabel", "-t", "-i", format, "-f", file, "-o", "unicsv", "-F", csv},
              workDir + "/gpsbabel.log") != 0)
    return -1;
  std::ifstream in(csv);
  std::string line;
  // Only non-empty lines after the header are counted; a CSV that cannot be opened reads as 0
  // rows.
  std::getline(in, line);  // column titles
  long rows = 0;
  while (std::getline(in, line))
    if (!line.empty()) ++rows;
  return rows;
}

}  // namespace sky::test
