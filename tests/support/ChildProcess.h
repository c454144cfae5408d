// Test bodies that need a process of their own: as an unprivileged user (permissions do not
// bind the superuser, and CI runs as root), or with a small file system mounted where only
// they see it. The body runs in a forked child; its failed expectations are printed there and
// fail the test here. Test thread only; keep bodies free of work other threads must finish.
#pragma once
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace tessoma::testing {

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
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's checks failed (see its output above)";
}

// The body as user and group nobody; as it is when the tests do not run as root.
inline void RunAsNobody(const std::function<void()>& body) {
  RunInChild([&] {
    if (::geteuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
          ::setresuid(kNobody, kNobody, kNobody) != 0) {
        ADD_FAILURE() << "cannot become nobody";
        return;
      }
    }
    body();
  });
}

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
