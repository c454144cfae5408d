#include "platform/parallel/batch.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tessoma::parallel {
namespace {

// More parts than this gain nothing on frames: the copies are bound by memory.
constexpr unsigned kMaxParts = 8;
// Below this a copy is over before another thread has woken.
constexpr std::size_t kParallelCopyBytes = 512 * 1024;
// Parts start on cache-line boundaries.
constexpr std::size_t kCopyAlign = 64;

class Workers final {
 public:
  static Workers& Instance() {
    static Workers workers;
    return workers;
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  void Run(int count, const std::function<void(int)>& job) {
    std::lock_guard batch(batchLock_);
    Start(static_cast<std::size_t>(count) - 1);
    std::unique_lock guard(lock_);
    job_ = &job;
    next_ = 0;
    count_ = count;
    wake_.notify_all();
    while (next_ < count_) {
      const int i = next_++;
      ++running_;
      guard.unlock();
      job(i);
      guard.lock();
      --running_;
    }
    done_.wait(guard, [&] { return running_ == 0; });
    job_ = nullptr;
  }

  ~Workers() {
    {
      std::lock_guard guard(lock_);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }

 private:
  Workers() = default;

  // Too few threads only makes the batch slower, so a failed start is not an error.
  void Start(std::size_t wanted) {
    while (threads_.size() < wanted) {
      try {
        threads_.emplace_back([this] { Loop(); });
      } catch (const std::system_error&) {
        return;
      }
    }
  }

  void Loop() {
    std::unique_lock guard(lock_);
    for (;;) {
      wake_.wait(guard, [&] { return stop_ || (job_ && next_ < count_); });
      if (stop_) return;
      const std::function<void(int)>* job = job_;
      const int i = next_++;
      ++running_;
      guard.unlock();
      (*job)(i);
      guard.lock();
      if (--running_ == 0 && next_ >= count_) done_.notify_all();
    }
  }

  std::mutex batchLock_;
  std::mutex lock_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  const std::function<void(int)>* job_ = nullptr;
  int next_ = 0, count_ = 0, running_ = 0;
  bool stop_ = false;
};

}  // namespace

// The CPUs this process may run on (taskset, cgroup cpusets), not those the machine has:
// more parts than that only queue behind each other.
unsigned UsableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  return std::max(std::thread::hardware_concurrency(), 1u);
}

int MaxParts() { return static_cast<int>(std::clamp(UsableCpus(), 1u, kMaxParts)); }

void RunBatch(int count, const std::function<void(int)>& job) {
  if (count <= 0) return;
  if (count == 1) {
    job(0);
    return;
  }
  Workers::Instance().Run(count, job);
}

namespace {
// job(start, length) over [0, bytes) in cache-line aligned parts, one per worker.
void InParts(std::size_t bytes, const std::function<void(std::size_t, std::size_t)>& job) {
  const int parts = bytes < kParallelCopyBytes ? 1 : MaxParts();
  if (parts <= 1) {
    if (bytes) job(0, bytes);
    return;
  }
  const std::size_t part = (bytes / static_cast<std::size_t>(parts) + kCopyAlign - 1) / kCopyAlign * kCopyAlign;
  const int count = static_cast<int>((bytes + part - 1) / part);
  RunBatch(count, [&](int i) {
    const std::size_t start = static_cast<std::size_t>(i) * part;
    job(start, std::min(part, bytes - start));
  });
}
}  // namespace

void CopyFrame(void* to, const void* from, std::size_t bytes) {
  InParts(bytes, [&](std::size_t start, std::size_t length) {
    std::memcpy(static_cast<std::uint8_t*>(to) + start, static_cast<const std::uint8_t*>(from) + start, length);
  });
}

void ZeroFrame(void* to, std::size_t bytes) {
  InParts(bytes, [&](std::size_t start, std::size_t length) {
    std::memset(static_cast<std::uint8_t*>(to) + start, 0, length);
  });
}

}  // namespace tessoma::parallel
