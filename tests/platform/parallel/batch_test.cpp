/*
 * Checks the parallel helpers under different CPU allowances: the number of parts, that a batch
 * runs each job once, and that frame copies and clears stay inside their range. CpusForThisThread
 * narrows the calling thread's affinity for one scope, and the calls under test are made inside
 * that scope.
 */
#include "platform/parallel/batch.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <numeric>
#include <vector>

namespace tessoma::parallel {
namespace {

// Keeps the calling thread on the first `count` CPUs it may use, and gives the rest back.
class CpusForThisThread final {
 public:
  // Takes fewer CPUs than asked when the thread may not use that many: asking for 64 where 4 are
  // allowed grants 4. Callers must therefore compare with granted(), not with the count they
  // passed.
  explicit CpusForThisThread(int count) {
    CPU_ZERO(&saved_);
    sched_getaffinity(0, sizeof saved_, &saved_);
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int cpu = 0; cpu < CPU_SETSIZE && granted_ < count; ++cpu)
      if (CPU_ISSET(cpu, &saved_)) {
        CPU_SET(cpu, &some);
        ++granted_;
      }
    sched_setaffinity(0, sizeof some, &some);
  }
  ~CpusForThisThread() { sched_setaffinity(0, sizeof saved_, &saved_); }
  int granted() const { return granted_; }

 private:
  // The allowance from before, put back by the destructor so that the next limit starts from the
  // full set.
  cpu_set_t saved_;
  int granted_ = 0;
};

TEST(PlatformParallel, PartsFollowTheCpusTheProcessMayUse) {
  for (int cpus : {1, 2, 3, 64}) {
    CpusForThisThread limit(cpus);
    // The expected number stops at 8, so 64 asked and 16 granted still gives 8 parts.
    EXPECT_EQ(MaxParts(), std::min(limit.granted(), 8)) << cpus << " CPUs asked for";
  }
}

TEST(PlatformParallel, EveryJobRunsOnce) {
  for (int count : {1, 2, 7, 33}) {
    // Jobs may run on several threads, so the counters are atomic. A job run twice shows as 2 and
    // a skipped one as 0.
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
    RunBatch(count, [&](int i) { ++runs[static_cast<std::size_t>(i)]; });
    for (int i = 0; i < count; ++i) EXPECT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << "job " << i << " of " << count;
  }
}

// Sizes below, at and past the parallel cut, none a multiple of the parts, with guard bytes
// on both sides that must stay as they were.
TEST(PlatformParallel, FrameCopiesAndClearsTouchExactlyTheirBytes) {
  constexpr std::size_t kGuard = 128;
  for (int cpus : {1, 8}) {
    CpusForThisThread limit(cpus);
    for (std::size_t bytes : {std::size_t{0}, std::size_t{1}, std::size_t{512 * 1024 - 3}, std::size_t{512 * 1024},
                              std::size_t{3 * 1024 * 1024 + 7}, std::size_t{8294400}}) {
      std::vector<std::uint8_t> from(bytes);
      // The values run 7, 8 and so on to 255, then wrap to 0, so a part copied to a slightly wrong
      // offset does not match.
      std::iota(from.begin(), from.end(), std::uint8_t{7});
      // The filler is not zero, so a clear that runs over either edge changes a guard byte.
      std::vector<std::uint8_t> to(bytes + 2 * kGuard, 0xA5);
      CopyFrame(to.data() + kGuard, from.data(), bytes);
      EXPECT_TRUE(std::equal(from.begin(), from.end(), to.begin() + kGuard)) << bytes << " bytes, " << cpus << " CPUs";
      ZeroFrame(to.data() + kGuard, bytes);
      EXPECT_TRUE(std::all_of(to.begin() + kGuard, to.end() - kGuard, [](std::uint8_t b) { return b == 0; }))
          << bytes << " bytes cleared";
      EXPECT_TRUE(std::all_of(to.begin(), to.begin() + kGuard, [](std::uint8_t b) { return b == 0xA5; }));
      EXPECT_TRUE(std::all_of(to.end() - kGuard, to.end(), [](std::uint8_t b) { return b == 0xA5; }));
    }
  }
}

}  // namespace
}  // namespace tessoma::parallel
