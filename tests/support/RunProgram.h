// Runs a program of the project as a process, the way a user's shell does, and gives back its
// exit status and what it wrote. Test thread only.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace tessoma::testing {

struct ProgramResult {
  int status = -1;  // the exit status; -1 when it did not start or was killed
  std::string out;  // standard output, unless it went to a descriptor of the caller's
  std::string err;
};

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs program with args in the folder `workdir`, its standard output and error kept in files
// there (removed afterwards); with stdoutFd, standard output goes to that descriptor instead.
inline ProgramResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                                const std::filesystem::path& workdir, int stdoutFd = -1) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::filesystem::path outPath = workdir / ".stdout", errPath = workdir / ".stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, workdir.c_str());
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ProgramResult result;
  if (spawned != 0) return result;
  int wait = 0;
  while (::waitpid(pid, &wait, 0) == -1 && errno == EINTR) {
  }
  result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
  if (stdoutFd < 0) result.out = ReadWholeFile(outPath);
  result.err = ReadWholeFile(errPath);
  std::error_code ignored;
  std::filesystem::remove(outPath, ignored);
  std::filesystem::remove(errPath, ignored);
  return result;
}

}  // namespace tessoma::testing
