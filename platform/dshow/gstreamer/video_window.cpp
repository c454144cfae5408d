/*
 * Keeps the window settings and turns them into placements of the native window. Setters and the
 * video's size store their value and call Apply under one lock, so no placement mixes half-changed
 * settings. Without a native window the values are only stored, and AttachNative applies what has
 * gathered. The listener runs with that lock held and must not call the locking getters or
 * setters, which would deadlock; NativeId is free to use.
 */
#include "platform/dshow/gstreamer/video_window.h"

namespace tessoma::dshow {

VideoWindow::VideoWindow() = default;
VideoWindow::~VideoWindow() = default;

void VideoWindow::AttachNative(std::unique_ptr<NativeVideoWindow> native, ChangeListener listener) {
  std::lock_guard guard(lock_);
  native_ = std::move(native);
  listener_ = std::move(listener);
  // Set before Apply, so a listener called from there already reads the new id.
  nativeId_ = native_ ? native_->Id() : 0;
  Apply();
}

std::int32_t VideoWindow::AutoShow() const {
  std::lock_guard guard(lock_);
  return autoShow_;
}
std::int32_t VideoWindow::Visible() const {
  std::lock_guard guard(lock_);
  return visible_;
}
std::int32_t VideoWindow::FullScreenMode() const {
  std::lock_guard guard(lock_);
  return fullScreenMode_;
}
std::int32_t VideoWindow::WindowStyle() const {
  std::lock_guard guard(lock_);
  return windowStyle_;
}
OAHWND VideoWindow::Owner() const {
  std::lock_guard guard(lock_);
  return owner_;
}
std::int32_t VideoWindow::Left() const {
  std::lock_guard guard(lock_);
  return left_;
}
std::int32_t VideoWindow::Top() const {
  std::lock_guard guard(lock_);
  return top_;
}
std::optional<std::int32_t> VideoWindow::Width() const {
  std::lock_guard guard(lock_);
  return width_;
}
std::optional<std::int32_t> VideoWindow::Height() const {
  std::lock_guard guard(lock_);
  return height_;
}

void VideoWindow::SetAutoShow(std::int32_t v) { Set(autoShow_, v); }
void VideoWindow::SetVisible(std::int32_t v) { Set(visible_, v); }
void VideoWindow::SetFullScreenMode(std::int32_t v) { Set(fullScreenMode_, v); }
void VideoWindow::SetWindowStyle(std::int32_t v) { Set(windowStyle_, v); }
void VideoWindow::SetOwner(OAHWND v) { Set(owner_, v); }
void VideoWindow::SetLeft(std::int32_t v) { Set(left_, v); }
void VideoWindow::SetTop(std::int32_t v) { Set(top_, v); }
// Nothing unsets a width again, so this side stops following the video for good.
void VideoWindow::SetWidth(std::int32_t v) { Set(width_, std::optional(v)); }
void VideoWindow::SetHeight(std::int32_t v) { Set(height_, std::optional(v)); }

// One lock and one Apply for all four, so the window never passes through a half-moved placement.
void VideoWindow::SetPosition(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
  std::lock_guard guard(lock_);
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Apply();
}

void VideoWindow::SetVideoSize(VideoSize size) { Set(videoSize_, std::optional(size)); }

// With width 640 set, no height and a 1280x720 video, the size becomes 640x720.
void VideoWindow::Apply() {
  if (!native_) return;
  NativeVideoWindow::Placement p;
  p.owner = owner_;
  p.left = left_;
  p.top = top_;
  // A side not given follows the video; until the video's size is known the window keeps its own.
  if ((width_ || videoSize_) && (height_ || videoSize_))
    p.size = VideoSize{width_ ? *width_ : videoSize_->width, height_ ? *height_ : videoSize_->height};
  // Any non-zero value shows the window, not just OATRUE (-1).
  p.visible = visible_ != OAFALSE;
  NativeVideoWindow::Change change = native_->Place(p);
  if (listener_ && (change.resized || change.redraw)) listener_(change);
}

}  // namespace tessoma::dshow
