// VideoWindow: the renderer's window settings as IVideoWindow writes and reads them (owner,
// style bits, position, visibility, auto-show, full screen), kept exactly as given. The
// renderer draws off screen for now; an on-screen window sink applies the settings in
// Apply(), which every setter calls. User-interface thread.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/dshow/interfaces.h"

namespace tessoma::dshow {

class VideoWindow final {
 public:
  // A top-level window with a frame, as a fresh renderer's window is.
  static constexpr std::int32_t kDefaultStyle = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

  std::int32_t AutoShow() const { return autoShow_; }
  std::int32_t Visible() const { return visible_; }
  std::int32_t FullScreenMode() const { return fullScreenMode_; }
  std::int32_t WindowStyle() const { return windowStyle_; }
  OAHWND Owner() const { return owner_; }
  std::int32_t Left() const { return left_; }
  std::int32_t Top() const { return top_; }
  // Unset until a size is given; the window then takes the video's own size.
  std::optional<std::int32_t> Width() const { return width_; }
  std::optional<std::int32_t> Height() const { return height_; }

  void SetAutoShow(std::int32_t v) { Set(autoShow_, v); }
  void SetVisible(std::int32_t v) { Set(visible_, v); }
  void SetFullScreenMode(std::int32_t v) { Set(fullScreenMode_, v); }
  void SetWindowStyle(std::int32_t v) { Set(windowStyle_, v); }
  void SetOwner(OAHWND v) { Set(owner_, v); }
  void SetLeft(std::int32_t v) { Set(left_, v); }
  void SetTop(std::int32_t v) { Set(top_, v); }
  void SetWidth(std::int32_t v) { Set(width_, std::optional(v)); }
  void SetHeight(std::int32_t v) { Set(height_, std::optional(v)); }
  void SetPosition(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);

 private:
  template <typename F, typename V>
  void Set(F& field, V value) {
    field = value;
    Apply();
  }
  // Where the native child window follows the settings (reparent to Owner, move, show).
  void Apply() {}

  std::int32_t autoShow_ = OATRUE;
  std::int32_t visible_ = OAFALSE;
  std::int32_t fullScreenMode_ = OAFALSE;
  std::int32_t windowStyle_ = kDefaultStyle;
  OAHWND owner_ = 0;
  std::int32_t left_ = 0;
  std::int32_t top_ = 0;
  std::optional<std::int32_t> width_;
  std::optional<std::int32_t> height_;
};

inline void VideoWindow::SetPosition(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Apply();
}

}  // namespace tessoma::dshow
