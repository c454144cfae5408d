// Part of a test's body as an unprivileged user in this process, when the tests run as root
// (as in CI), so that folder permissions mean for it what they mean for a user: the
// effective user and group become "nobody" for the scope (every thread of the process), the
// real and saved ones stay root, so the scope can give root back. Without root, the scope
// changes nothing. For bodies that need the process's other threads (a window whose camera
// streams), which a forked child (support/ChildProcess.h) would not have. Also sets
// environment variables for a scope.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessoma {

inline constexpr uid_t kNobodyId = 65534;

class ScopedUnprivilegedUser final {
 public:
  ScopedUnprivilegedUser() {
    if (::geteuid() != 0) return;
    // The group first: without root the user could not change it any more.
    if (::setresgid(static_cast<gid_t>(-1), kNobodyId, static_cast<gid_t>(-1)) != 0 ||
        ::setresuid(static_cast<uid_t>(-1), kNobodyId, static_cast<uid_t>(-1)) != 0) {
      ADD_FAILURE() << "cannot become an unprivileged user";
      return;
    }
    active_ = true;
  }
  ~ScopedUnprivilegedUser() {
    if (!active_) return;
    if (::setresuid(static_cast<uid_t>(-1), 0, static_cast<uid_t>(-1)) != 0 ||
        ::setresgid(static_cast<gid_t>(-1), 0, static_cast<gid_t>(-1)) != 0)
      std::abort();  // the rest of the run would not be what it claims
  }
  ScopedUnprivilegedUser(const ScopedUnprivilegedUser&) = delete;
  ScopedUnprivilegedUser& operator=(const ScopedUnprivilegedUser&) = delete;

  // Makes `folder` usable by the scope's user: theirs when running as root, and every
  // folder above it that the test made enterable.
  static void GiveToBody(const std::filesystem::path& folder) {
    if (::geteuid() != 0) return;
    (void)::chown(folder.c_str(), kNobodyId, kNobodyId);
  }
  static void MakeEnterable(const std::filesystem::path& folder) { (void)::chmod(folder.c_str(), 0755); }

 private:
  bool active_ = false;
};

// Environment variables set (or, with nullopt, unset) for a scope, then restored.
class ScopedEnvironment final {
 public:
  ScopedEnvironment(std::vector<std::pair<std::string, std::optional<std::string>>> values) {
    for (auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace tessoma
