// Test bodies that need a process of their own: as an unprivileged user (permissions do not
// bind the superuser, and CI runs as root), or with a small file system mounted where only
// they see it. The body runs in a forked child; its failed expectations are printed there and
// fail the test here. Test thread only; keep bodies free of work other threads must finish.
#pragma once
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tessoma::testing {

// The unprivileged user the tests become as root (nobody on Debian).
inline constexpr uid_t kNobody = 65534;

// Runs body in a child and expects it to end without a failed expectation.
inline void RunInChild(const std::function<void()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0) << "fork failed";
  if (pid == 0) {
    body();
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) == -1 && errno == EINTR) {
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the child's checks failed (see its output above); wait status " << status;
}

// Not root: the body runs here. Root: the folders in `owned` (and all below them) are handed to
// "nobody" first, and the body runs in a child that has given up root for good.
inline void RunUnprivileged(const std::vector<std::filesystem::path>& owned, const std::function<void()>& body) {
  if (::geteuid() != 0) {
    body();
    return;
  }
  const passwd* pw = ::getpwnam("nobody");
  const uid_t uid = pw ? pw->pw_uid : kNobody;
  const gid_t gid = pw ? pw->pw_gid : kNobody;
  for (const std::filesystem::path& folder : owned) {
    ASSERT_EQ(::lchown(folder.c_str(), uid, gid), 0) << folder;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
      ASSERT_EQ(::lchown(e.path().c_str(), uid, gid), 0) << e.path();
  }
  RunInChild([&] {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0 ||
        ::geteuid() == 0) {
      ADD_FAILURE() << "cannot give up root";
      return;
    }
    body();
  });
}

// The body as user and group nobody, touching no file's owner.
inline void RunAsNobody(const std::function<void()>& body) { RunUnprivileged({}, body); }

// The body with a tmpfs of sizeKiB mounted on folder (which exists), in a mount namespace of
// the child's own. Where mounting is impossible (no privilege for a namespace) the body is
// not run and the test is skipped.
inline void RunWithSmallDisk(const std::string& folder, int sizeKiB, const std::function<void()>& body) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0) << "fork failed";
  if (pid == 0) {
    ::close(ready[0]);
    const std::string options = "size=" + std::to_string(sizeKiB) + "k";
    const bool mounted = ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                         ::mount("tessoma-small", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    const char answer = mounted ? 'y' : 'n';
    (void)::write(ready[1], &answer, 1);
    if (mounted) body();
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  ::close(ready[1]);
  char answer = 'n';
  (void)::read(ready[0], &answer, 1);
  ::close(ready[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  if (answer != 'y') GTEST_SKIP() << "cannot mount a small file system here (no mount namespace)";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's checks failed (see its output above)";
}

}  // namespace tessoma::testing
