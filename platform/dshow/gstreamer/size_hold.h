// SizeHold: a stopped graph that paused to learn its video format stays paused for a moment
// afterwards, still seen as stopped, so that a Run right after goes on from there and the
// source negotiates once rather than twice. Anything else the graph is asked to do ends the
// hold first, which puts the pipeline back in the stopped state it came from; so does the
// time running out, on a thread of the hold's own. User-interface thread, but for that timer.
#pragma once
#include <gst/gst.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tessoma::dshow {

class SizeHold final {
 public:
  // How long a pipeline stays paused without a Run.
  static constexpr std::chrono::milliseconds kLimit{1000};

  explicit SizeHold(GstElement* pipeline) : pipeline_(pipeline) {}
  ~SizeHold();
  SizeHold(const SizeHold&) = delete;
  SizeHold& operator=(const SizeHold&) = delete;

  // The pipeline has just been paused from `stopped` (READY or NULL) and is kept so.
  void Hold(GstState stopped);
  // Ends a hold leaving the pipeline paused, for a Run or a Pause; false when there was none.
  bool Take();
  // Ends a hold, the pipeline back in its stopped state.
  void Release();
  // Ends any hold and the timer; the pipeline must outlive this.
  void Shutdown();

 private:
  void Watch();

  GstElement* pipeline_;  // the graph's, which outlives the hold
  std::mutex lock_;
  std::condition_variable changed_;
  bool held_ = false;
  bool stopping_ = false;
  GstState stopped_ = GST_STATE_READY;
  std::chrono::steady_clock::time_point until_;
  std::thread timer_;
};

}  // namespace tessoma::dshow
