// Scoped mappings of buffer memory: a plain byte view, and a video frame view that knows
// planes and strides. Unmapped when the mapping goes. Same thread rules as the buffer.
#pragma once
#include <gst/gst.h>
#include <gst/video/video.h>

namespace tessoma::gst {

// Holds one gst_buffer_map for a scope. The buffer is borrowed without taking a reference, so it
// must outlive the mapping. Test the object before using data(): a null buffer or a failed map
// leaves it false, and the destructor then unmaps nothing.
class BufferMapping {
 public:
  BufferMapping(GstBuffer* buffer, GstMapFlags flags) : buffer_(buffer) {
    mapped_ = buffer_ && gst_buffer_map(buffer_, &info_, flags);
  }
  // A copy would unmap the same GstMapInfo a second time.
  BufferMapping(const BufferMapping&) = delete;
  BufferMapping& operator=(const BufferMapping&) = delete;
  ~BufferMapping() {
    if (mapped_) gst_buffer_unmap(buffer_, &info_);
  }

  explicit operator bool() const { return mapped_; }
  const guint8* data() const { return info_.data; }
  guint8* data() { return info_.data; }
  gsize size() const { return info_.size; }

 private:
  GstBuffer* buffer_;
  GstMapInfo info_{};
  bool mapped_ = false;
};

class VideoFrameMapping {
 public:
  VideoFrameMapping(const GstVideoInfo& info, GstBuffer* buffer, GstMapFlags flags) {
    // gst_video_frame_map takes a non-const info, so it gets a local copy and the caller's stays
    // const.
    GstVideoInfo copy = info;
    mapped_ = buffer && gst_video_frame_map(&frame_, &copy, buffer, flags);
  }
  VideoFrameMapping(const VideoFrameMapping&) = delete;
  VideoFrameMapping& operator=(const VideoFrameMapping&) = delete;
  ~VideoFrameMapping() {
    if (mapped_) gst_video_frame_unmap(&frame_);
  }

  explicit operator bool() const { return mapped_; }
  GstVideoFrame* get() { return &frame_; }
  const GstVideoFrame* get() const { return &frame_; }
  int width() const { return GST_VIDEO_FRAME_WIDTH(&frame_); }
  int height() const { return GST_VIDEO_FRAME_HEIGHT(&frame_); }
  const guint8* row(int plane, int y) const {
    // Steps by the plane's stride, which includes row padding: with a stride of 1920, row 2 starts
    // 3840 bytes in. y counts the plane's own rows, fewer in subsampled chroma, and is not
    // range-checked.
    return static_cast<const guint8*>(GST_VIDEO_FRAME_PLANE_DATA(&frame_, plane)) +
           static_cast<gsize>(y) * static_cast<gsize>(GST_VIDEO_FRAME_PLANE_STRIDE(&frame_, plane));
  }

 private:
  GstVideoFrame frame_{};
  bool mapped_ = false;
};

}  // namespace tessoma::gst
