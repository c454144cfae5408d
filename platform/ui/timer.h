// A repeating timer on the user-interface thread's event loop. UI thread only.
#pragma once
#include <functional>
#include <memory>

namespace tessoma {

class Timer final {
 public:
  // Starts at once; each tick runs through RunEventHandler. Needs the Application.
  Timer(int intervalMilliseconds, std::function<void()> tick);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tessoma
