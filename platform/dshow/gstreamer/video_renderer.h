// VideoRenderer: what the renderer element keeps for the graph's video controls: the latest
// frame at the video's own size in BGRx, the size negotiated at its input, and the video
// window's settings. One per renderer element, built with it. Frames and formats arrive on
// the streaming thread; the rest is used on the user-interface thread.
//
// Inside the element: Input -> tee -> queue -> videoconvert -> appsink (BGRx, any size).
// An on-screen window is a second branch of the tee (queue -> videoconvert -> window sink,
// with GstVideoOverlay given the native child window), driven by Window().
#pragma once
#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/dshow/gstreamer/video_window.h"
#include "platform/gst/handle.h"

namespace tessoma::dshow {

struct VideoSize {
  int width = 0;
  int height = 0;
};

class VideoRenderer final {
 public:
  // Builds the bin's inside and its ghost input from the bin's "Input" template.
  explicit VideoRenderer(GstBin* bin);
  ~VideoRenderer();
  VideoRenderer(const VideoRenderer&) = delete;
  VideoRenderer& operator=(const VideoRenderer&) = delete;

  GstPad* Input() const { return input_; }
  // The format's size as last negotiated at the input (kept while the graph is stopped).
  std::optional<VideoSize> NegotiatedSize() const;
  std::optional<VideoSize> WaitForNegotiatedSize(std::chrono::milliseconds timeout) const;

  // Writes the latest frame as a packed DIB: BITMAPINFOHEADER, then bottom-up 32-bit rows.
  // *bufferSize: in the buffer's size, out the bytes written; image null: only the size.
  // E_OUTOFMEMORY when the buffer is too small (nothing written), E_UNEXPECTED without a frame.
  HRESULT CopyCurrentImage(std::int32_t* bufferSize, std::int32_t* image) const;

  VideoWindow& Window() { return window_; }

 private:
  static GstPadProbeReturn OnInputEvent(GstPad* pad, GstPadProbeInfo* info, gpointer self);
  static void OnInputUnlinked(GstPad* pad, GstPad* peer, gpointer self);
  static GstFlowReturn OnNewSample(GstAppSink* sink, gpointer self);
  static GstFlowReturn OnNewPreroll(GstAppSink* sink, gpointer self);
  void Keep(gst::Sample sample);

  GstPad* input_ = nullptr;  // owned by the bin
  gst::Element keeper_;

  mutable std::mutex lock_;
  mutable std::condition_variable sizeKnown_;
  std::optional<VideoSize> size_;
  gst::Sample latest_;

  VideoWindow window_;
};

}  // namespace tessoma::dshow
