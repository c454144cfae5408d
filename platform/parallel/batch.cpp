#include "platform/parallel/batch.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tessoma::parallel {
namespace {

// More parts than this gain nothing on frames: the copies are bound by memory.
constexpr unsigned kMaxParts = 8;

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

int MaxParts() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxParts)); }

void RunBatch(int count, const std::function<void(int)>& job) {
  if (count <= 0) return;
  if (count == 1) {
    job(0);
    return;
  }
  Workers::Instance().Run(count, job);
}

}  // namespace tessoma::parallel
