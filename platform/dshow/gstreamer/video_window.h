// VideoWindow: the renderer's window settings as IVideoWindow writes and reads them (owner,
// style bits, position, visibility, auto-show, full screen), kept exactly as given, and
// carried out on the native window when the renderer draws on screen: every setter places
// it again. Settings come from the user-interface thread, the video's size from a
// streaming thread; a lock keeps them together.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/dshow/gstreamer/native_video_window.h"
#include "platform/dshow/gstreamer/video_size.h"
#include "platform/dshow/interfaces.h"

namespace tessoma::dshow {

class VideoWindow final {
 public:
  // A top-level window with a frame, as a fresh renderer's window is.
  static constexpr std::int32_t kDefaultStyle = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  // Hears what a placement changed; called with the window's lock held, on the thread
  // that changed it.
  using ChangeListener = std::function<void(const NativeVideoWindow::Change&)>;

  VideoWindow();
  ~VideoWindow();
  VideoWindow(const VideoWindow&) = delete;
  VideoWindow& operator=(const VideoWindow&) = delete;

  // Gives the settings a window to carry them out on; without one they are only kept.
  void AttachNative(std::unique_ptr<NativeVideoWindow> native, ChangeListener listener);
  // The native window's id; 0 when rendering off screen. Takes no lock: sinks ask for it
  // from their streaming threads.
  std::uint32_t NativeId() const { return nativeId_.load(); }

  std::int32_t AutoShow() const;
  std::int32_t Visible() const;
  std::int32_t FullScreenMode() const;
  std::int32_t WindowStyle() const;
  OAHWND Owner() const;
  std::int32_t Left() const;
  std::int32_t Top() const;
  // Unset until a size is given; the window then has the video's own size.
  std::optional<std::int32_t> Width() const;
  std::optional<std::int32_t> Height() const;

  // The style and full-screen flag are kept only: the window is always a plain one.
  void SetAutoShow(std::int32_t v);
  void SetVisible(std::int32_t v);
  void SetFullScreenMode(std::int32_t v);
  void SetWindowStyle(std::int32_t v);
  void SetOwner(OAHWND v);
  void SetLeft(std::int32_t v);
  void SetTop(std::int32_t v);
  void SetWidth(std::int32_t v);
  void SetHeight(std::int32_t v);
  void SetPosition(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
  // The video's own size, which a window without a size of its own takes.
  void SetVideoSize(VideoSize size);

 private:
  template <typename F, typename V>
  void Set(F& field, V value) {
    std::lock_guard guard(lock_);
    field = value;
    Apply();
  }
  // With lock_ held.
  void Apply();

  mutable std::mutex lock_;
  std::int32_t autoShow_ = OATRUE;
  std::int32_t visible_ = OAFALSE;
  std::int32_t fullScreenMode_ = OAFALSE;
  std::int32_t windowStyle_ = kDefaultStyle;
  OAHWND owner_ = 0;
  std::int32_t left_ = 0;
  std::int32_t top_ = 0;
  std::optional<std::int32_t> width_;
  std::optional<std::int32_t> height_;
  std::optional<VideoSize> videoSize_;

  std::unique_ptr<NativeVideoWindow> native_;
  std::atomic<std::uint32_t> nativeId_{0};
  ChangeListener listener_;
};

}  // namespace tessoma::dshow
