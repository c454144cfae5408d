// Runs a test's body as an unprivileged user. The superuser passes every permission check, so a
// test of what a missing permission does proves nothing as root, which is how CI runs.
#pragma once
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

namespace tessoma::testing {

// Not root: the body runs here. Root: the folders in `owned` are handed to "nobody" first, and
// the body runs in a child that has given up root for good; its failures print as they happen
// and fail the test through the child's exit status.
template <typename Body>
void RunUnprivileged(const std::vector<std::filesystem::path>& owned, Body&& body) {
  if (::geteuid() != 0) {
    body();
    return;
  }
  const passwd* pw = ::getpwnam("nobody");
  const uid_t uid = pw ? pw->pw_uid : 65534;
  const gid_t gid = pw ? pw->pw_gid : 65534;
  for (const std::filesystem::path& folder : owned) {
    ASSERT_EQ(::lchown(folder.c_str(), uid, gid), 0) << folder;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
      ASSERT_EQ(::lchown(e.path().c_str(), uid, gid), 0) << e.path();
  }

  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = ::fork();
  ASSERT_NE(pid, -1) << "fork failed";
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0 ||
        ::geteuid() == 0) {
      std::perror("dropping root");
      ::_exit(3);
    }
    body();
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) == -1 && errno == EINTR) {
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the body run as uid " << uid << " failed (see above); wait status " << status;
}

}  // namespace tessoma::testing
