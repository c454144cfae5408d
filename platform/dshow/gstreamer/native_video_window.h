// NativeVideoWindow: the renderer's on-screen window, a plain X window on an X connection of
// its own (never the toolkit's), placed as IVideoWindow says: a child of the owner window
// (of the root when detached), at the position and size given, mapped while visible. The
// window sink draws into it through GstVideoOverlay. Any thread; calls are serialized.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/dshow/gstreamer/video_size.h"
#include "platform/dshow/gstreamer/xcb_handle.h"
#include "platform/handle/posix.h"
#include "platform/dshow/interfaces.h"

namespace tessoma::dshow {

class NativeVideoWindow final {
 public:
  struct Placement {
    OAHWND owner = 0;  // 0: a top-level window
    int left = 0;
    int top = 0;
    std::optional<VideoSize> size;  // unknown until given, or until the video's size is known
    bool visible = false;
  };
  // What a placement did that the sink drawing into the window must follow.
  struct Change {
    std::optional<VideoSize> resized;  // the new size
    bool redraw = false;               // the picture is to be drawn again (shown, moved to a new parent)
  };

  // Unmapped, top-level, 1 by 1 pixel. Null when no X display can be reached.
  static std::unique_ptr<NativeVideoWindow> Create();
  ~NativeVideoWindow();
  NativeVideoWindow(const NativeVideoWindow&) = delete;
  NativeVideoWindow& operator=(const NativeVideoWindow&) = delete;

  std::uint32_t Id() const { return window_.get().id; }
  // Whether the X server renders through a GPU driver (it offers DRI3 or DRI2), so a GL sink
  // runs on the GPU rather than on a software rasterizer.
  bool HasDirectRendering() const;

  // Sends only what differs from the previous placement, and waits until the server has it,
  // so the sink's own connection sees the window as placed. An owner that is no window
  // leaves the window where it was.
  Change Place(const Placement& placement);

  // From now on calls `exposed`, on a thread of the window's own, whenever the server wants
  // part of the window drawn again (shown, uncovered): a sink draws only when a frame comes,
  // and a paused graph sends none. Once per window; the calls end before the window goes.
  void WatchExposure(std::function<void()> exposed);

 private:
  // An eventfd that wakes the watcher; closed with the handle.
  struct Wakeup {
    UniqueFd fd;
    Wakeup();
    void Signal() const;
  };

  NativeVideoWindow(xcb::Connection connection, xcb_window_t root, xcb::Window window);
  void Sync();
  void Watch();

  std::mutex lock_;
  xcb::Connection connection_;
  xcb_window_t root_;
  xcb::Window window_;
  // As last sent.
  OAHWND owner_ = 0;
  int x_ = 0, y_ = 0, width_ = 1, height_ = 1;
  bool mapped_ = false;

  std::function<void()> exposed_;
  Wakeup wakeup_;
  std::atomic<bool> stopping_{false};
  std::thread watcher_;  // reads every event of the connection while it runs
};

}  // namespace tessoma::dshow
