// VideoRenderer: what the renderer element does for the graph's video controls: it draws
// the video into the native video window, keeps the latest frame at the video's own size,
// knows the size negotiated at its input, and holds the video window's settings. One per
// renderer element, built with it. Frames and formats arrive on streaming threads; the rest
// is used on the user-interface thread.
//
// Inside the element: Input -> tee, then
//   queue -> appsink (any raw format; turned into BGRx only when an image is asked for), and,
//   unless drawing off screen, queue -> [videoscale -> capsfilter at the window's size]
//   -> videoconvert -> window sink, which GstVideoOverlay points at the native window.
// The scaler is there for sinks that do not scale (ximagesink); a GL sink scales itself.
// Either way the picture keeps its aspect inside the window, with black bars beside or
// above and below it where the window's shape differs.
// Encoded video (a webcam's MJPEG) is decoded once before the Input, by a decoder filter
// the graph puts in front; the size is known from that decoder's input before its first frame.
#pragma once
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/dshow/gstreamer/dib_rows.h"
#include "platform/dshow/gstreamer/video_size.h"
#include "platform/dshow/gstreamer/video_window.h"
#include "platform/gst/handle.h"
#include "platform/gst/mapping.h"

namespace tessoma::dshow {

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
  // The size given to a decoder feeding the Input, which a decoder only passes on with its
  // first decoded frame (a live source sends none while paused); empty without one.
  std::optional<VideoSize> DecoderInputSize() const;

  // Writes the latest frame as a packed DIB: BITMAPINFOHEADER, then bottom-up 32-bit rows.
  // *bufferSize: in the buffer's size, out the bytes written; image null: only the size.
  // E_OUTOFMEMORY when the buffer is too small (nothing written), E_UNEXPECTED without a frame.
  HRESULT CopyCurrentImage(std::int32_t* bufferSize, std::int32_t* image) const;

  // The frames kept, numbered from 1 at the start of each stream (IRendererFrames).
  std::uint64_t FrameNumber() const;
  // The stream has ended or begins: the frame kept so far has no number, the next one is 1.
  void RestartNumbering();
  // The number kept once one above `after` is kept or the time is up (negative: no limit).
  std::uint64_t WaitForFrame(std::uint64_t after, std::chrono::milliseconds timeout) const;
  // Keeps the first frame numbered `number` or above and no later one; 0: every new frame.
  void HoldFrame(std::uint64_t number);
  // The latest frame as it came, in the source's own format; null before the first.
  gst::Sample LatestSample() const;
  // What turns frames of other formats into the DIB's rows, for floors that do the same work.
  DibRows& Converter() const { return dibRows_; }

  VideoWindow& Window() { return window_; }

  // Once the bin is stopped (READY): lets go of what the keeper's queue still holds (the
  // stream's events, a frame not pulled yet). The app sink drops them only on a flush or on
  // the way to NULL, and a stopped graph lives on until the next start (the camera keeps its
  // last one), holding them all that time.
  void Stopped();

  // A message from an element inside the bin, on the poster's thread: true when it was a
  // window sink asking for its window, which it now has.
  bool AnswerWindowRequest(GstMessage* message);

  // The factory of the window sink; empty when drawing off screen.
  const std::string& WindowSinkName() const { return windowSinkName_; }
  // Frames the window sink has drawn since it was made.
  std::uint64_t FramesDrawn() const;
  // Frames that reached the renderer since it was made (kept, whether drawn or not).
  std::uint64_t FramesArrived() const { return framesArrived_.load(std::memory_order_relaxed); }

 private:
  void BuildWindowBranch(GstBin* bin, GstElement* tee);
  void OnWindowChanged(const NativeVideoWindow::Change& change);
  static GstPadProbeReturn OnInputEvent(GstPad* pad, GstPadProbeInfo* info, gpointer self);
  static void OnInputUnlinked(GstPad* pad, GstPad* peer, gpointer self);
  static GstFlowReturn OnNewSample(GstAppSink* sink, gpointer self);
  static GstFlowReturn OnNewPreroll(GstAppSink* sink, gpointer self);
  void Keep(gst::Sample sample);

  GstPad* input_ = nullptr;  // owned by the bin
  gst::Element keeper_;
  gst::Element windowSink_;
  gst::Element windowScale_;  // the capsfilter giving the scaler the window's size; null for a GL sink
  std::string windowSinkName_;

  mutable std::mutex lock_;
  mutable std::condition_variable sizeKnown_;
  std::optional<VideoSize> size_;
  std::atomic<std::uint64_t> framesArrived_{0};
  gst::Sample latest_;  // as it came, so frames cost nothing until an image is asked for
  // Frames of this stream that reached the renderer, the number of the one kept, and the
  // number from which no later frame replaces it (0: none).
  std::uint64_t framesThisStream_ = 0;
  std::uint64_t keptNumber_ = 0;
  std::uint64_t holdFrom_ = 0;
  mutable std::condition_variable frameKept_;
  mutable DibRows dibRows_;  // frames of other formats turned into the DIB's rows

  VideoWindow window_;
};

}  // namespace tessoma::dshow
