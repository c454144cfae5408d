/*
 * Builds the inside of the renderer bin and keeps the newest frame for callers. A tee feeds the
 * keeper branch, an appsink whose callbacks pass samples to Keep, and, where a window is possible,
 * a second branch that draws. Streaming threads write the size, the latest sample and the frame
 * numbers under lock_ and notify the two condition variables; other threads read, wait or copy an
 * image out under the same lock. A probe on the input pad watches for new streams and formats
 * before the tee sees them.
 */
#include "platform/dshow/gstreamer/video_renderer.h"

#include <gst/app/gstappsink.h>
#include <gst/base/gstbasesink.h>
#include <gst/video/video.h>
#include <gst/video/videooverlay.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/dshow/gstreamer/log.h"
#include "platform/dshow/gstreamer/renderer_element.h"
#include "platform/dshow/gstreamer/video_output.h"
#include "platform/gdi/types.h"
#include "platform/gst/mapping.h"

namespace tessoma::dshow {

namespace {

// Logs a missing element and returns null, which callers must check before linking.
gst::Element Make(const char* factory, const char* name) {
  gst::Element e = gst::Element::Ref(gst_element_factory_make(factory, name));
  if (!e) Log(LogLevel::kError, "the renderer needs the element \"%s\", which is not installed", factory);
  return e;
}

// Gives nothing for null caps and for caps that do not describe one fixed video format.
std::optional<VideoSize> SizeOf(GstCaps* caps) {
  GstVideoInfo info;
  if (!caps || !gst_video_info_from_caps(&info, caps)) return std::nullopt;
  return VideoSize{GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info)};
}

void SetIfPresent(GstElement* element, const char* property, gboolean value) {
  // Sinks differ in their properties, and setting an unknown one makes GLib print a warning.
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), property)) g_object_set(element, property, value, nullptr);
}

// A sink's processing deadline adds to the whole live graph's latency once queues give the
// room for it, and so to the wait for every frame, the first included. Neither sink needs
// it: the kept frame is only stored, and the window branch scales and converts in its queue's
// thread well inside a frame's time, as a bare pipeline without queues (which cannot apply
// the deadline) does.
void NoProcessingDeadline(GstElement* sink) {
  // The property is 64 bits wide and the value goes through variable arguments, so a plain 0 would
  // have the wrong size.
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "processing-deadline"))
    g_object_set(sink, "processing-deadline", guint64{0}, nullptr);
}

// The largest picture scaled for the window; a larger window shows it centred.
constexpr int kMaxScaledExtent = 8192;

}  // namespace

VideoRenderer::VideoRenderer(GstBin* bin) {
  gst::Element tee = Make("tee", "fanout");
  gst::Element queue = Make("queue", "keeper-queue");
  keeper_ = Make("appsink", "keeper");
  // Without these three there is nothing to render into, and the bin is left without an input pad.
  if (!tee || !queue || !keeper_) return;

  // Zero switches off the byte and time limits, so the queue holds three frames whatever their
  // size.
  g_object_set(queue.get(), "max-size-buffers", 3u, "max-size-bytes", 0u, "max-size-time", guint64{0}, nullptr);
  // Any raw format: the frame is kept as it comes and converted only when asked for.
  gst::Caps raw = gst::Caps::Adopt(gst_caps_from_string("video/x-raw"));
  // Frames arrive at their clock time. With room for one buffer and dropping on, the appsink
  // replaces an unread frame instead of blocking the stream, and it keeps no last sample beside
  // the one held here.
  g_object_set(keeper_.get(), "caps", raw.get(), "sync", TRUE, "max-buffers", 1u, "drop", TRUE,
               "enable-last-sample", FALSE, nullptr);
  NoProcessingDeadline(keeper_.get());
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = &VideoRenderer::OnNewSample;
  callbacks.new_preroll = &VideoRenderer::OnNewPreroll;
  // The callbacks run on a streaming thread with a bare this, so the renderer must outlive the
  // keeper's streaming.
  gst_app_sink_set_callbacks(GST_APP_SINK(keeper_.get()), &callbacks, this, nullptr);

  gst_bin_add_many(bin, tee.get(), queue.get(), keeper_.get(), nullptr);
  if (!gst_element_link_many(tee.get(), queue.get(), keeper_.get(), nullptr))
    Log(LogLevel::kError, "the renderer's elements do not link");
  // Comes after the keeper branch, which works alone if no window branch can be built.
  if (!RenderingOffscreen()) BuildWindowBranch(bin, tee.get());

  gst::Pad teeSink = gst::Pad::Adopt(gst_element_get_static_pad(tee.get(), "sink"));
  GstPadTemplate* templ = gst_element_class_get_pad_template(GST_ELEMENT_GET_CLASS(bin), kRendererInputName);
  input_ = gst_ghost_pad_new_from_template(kRendererInputName, teeSink.get(), templ);
  // Installed before the pad joins the bin, so the first stream-start and caps events are seen.
  gst_pad_add_probe(input_, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &VideoRenderer::OnInputEvent, this, nullptr);
  g_signal_connect(input_, "unlinked", G_CALLBACK(&VideoRenderer::OnInputUnlinked), this);
  gst_element_add_pad(GST_ELEMENT(bin), input_);
}

VideoRenderer::~VideoRenderer() = default;

// Each early return leaves rendering off screen with the keeper branch intact. The window members
// are set only once linking has succeeded, so a null windowSink_ means there is no window branch.
void VideoRenderer::BuildWindowBranch(GstBin* bin, GstElement* tee) {
  std::unique_ptr<NativeVideoWindow> native = NativeVideoWindow::Create();
  if (!native) return;  // no display: off screen
  std::string sinkName = ChooseWindowSink(*native);
  if (sinkName.empty()) {
    Log(LogLevel::kWarning, "no video window sink (ximagesink, glimagesink) is installed; rendering off screen");
    return;
  }
  // ximagesink draws at the size it is given, so it needs a scaler and a caps filter that names
  // the window's size; other sinks are trusted to scale.
  const bool sinkScales = sinkName != "ximagesink";
  gst::Element queue = Make("queue", "window-queue");
  gst::Element scale = sinkScales ? nullptr : Make("videoscale", "window-scale");
  gst::Element size = sinkScales ? nullptr : Make("capsfilter", "window-size");
  gst::Element convert = Make("videoconvert", "window-convert");
  gst::Element sink = Make(sinkName.c_str(), "window-sink");
  if (!queue || !convert || !sink || (!sinkScales && (!scale || !size))) return;
  // Checked before anything is added to the bin, so there is nothing to undo.
  if (!GST_IS_VIDEO_OVERLAY(sink.get())) {
    Log(LogLevel::kWarning, "\"%s\" cannot draw into a window; rendering off screen", sinkName.c_str());
    return;
  }

  // A slow window drops frames rather than hold up the kept frame.
  g_object_set(queue.get(), "max-size-buffers", 2u, "max-size-bytes", 0u, "max-size-time", guint64{0}, nullptr);
  gst_util_set_object_arg(G_OBJECT(queue.get()), "leaky", "downstream");
  // The picture keeps its shape: black bars fill what it leaves of the window.
  if (scale) g_object_set(scale.get(), "add-borders", TRUE, nullptr);
  SetIfPresent(sink.get(), "handle-events", FALSE);  // the host window gets the input
  SetIfPresent(sink.get(), "force-aspect-ratio", TRUE);
  NoProcessingDeadline(sink.get());

  gst_bin_add_many(bin, queue.get(), convert.get(), sink.get(), nullptr);
  // The caps filter lets any size through until OnWindowChanged sets one.
  if (scale) gst_bin_add_many(bin, scale.get(), size.get(), nullptr);
  // Scaling precedes conversion, so colour conversion works on the picture at window size.
  const bool linked = scale ? gst_element_link_many(tee, queue.get(), scale.get(), size.get(), convert.get(),
                                                     sink.get(), nullptr)
                            : gst_element_link_many(tee, queue.get(), convert.get(), sink.get(), nullptr);
  if (!linked) {
    Log(LogLevel::kError, "the renderer's window elements do not link; rendering off screen");
    // The scaler and caps filter are null for a sink that scales by itself.
    for (GstElement* e : {queue.get(), scale.get(), size.get(), convert.get(), sink.get()})
      if (e) gst_bin_remove(bin, e);
    return;
  }
  windowSink_ = std::move(sink);
  // Holds the caps filter, not the videoscale element: the size is changed through its caps.
  windowScale_ = std::move(size);
  windowSinkName_ = std::move(sinkName);
  // The sink draws its last frame again where the window was uncovered.
  native->WatchExposure([overlay = GST_VIDEO_OVERLAY(windowSink_.get())] { gst_video_overlay_expose(overlay); });
  // Attached last, because the change callback uses windowSink_ and windowScale_.
  window_.AttachNative(std::move(native), [this](const NativeVideoWindow::Change& c) { OnWindowChanged(c); });
}

void VideoRenderer::OnWindowChanged(const NativeVideoWindow::Change& change) {
  if (change.resized && windowScale_) {
    // A window of 10000 by 900 is scaled for as 8192 by 900. Square pixels are asked for below, so
    // the scaler can work out the black bars from width and height alone.
    const int w = std::min(change.resized->width, kMaxScaledExtent);
    const int h = std::min(change.resized->height, kMaxScaledExtent);
    gst::Caps caps = gst::Caps::Adopt(gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, w, "height",
                                                          G_TYPE_INT, h, "pixel-aspect-ratio", GST_TYPE_FRACTION,
                                                          1, 1, nullptr));
    g_object_set(windowScale_.get(), "caps", caps.get(), nullptr);  // the next frame comes at this size
  }
  // The sink reads the window's size again and draws its last frame (while paused, the only one).
  gst_video_overlay_expose(GST_VIDEO_OVERLAY(windowSink_.get()));
}

// True means the sink has its window and the message is used up; false lets the caller forward it.
// A zero window id also gives false, as there is nothing to hand over.
bool VideoRenderer::AnswerWindowRequest(GstMessage* message) {
  if (!gst_is_video_overlay_prepare_window_handle_message(message)) return false;
  const std::uint32_t id = window_.NativeId();
  GstObject* source = GST_MESSAGE_SRC(message);
  if (!id || !GST_IS_VIDEO_OVERLAY(source)) return false;
  gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(source), id);
  gst_video_overlay_handle_events(GST_VIDEO_OVERLAY(source), FALSE);
  return true;
}

std::uint64_t VideoRenderer::FramesDrawn() const {
  if (!windowSink_) return 0;
  // A GL sink is a bin around the base sink that counts.
  gst::Element counter;
  if (GST_IS_BASE_SINK(windowSink_.get())) {
    counter = windowSink_;
  } else if (GST_IS_BIN(windowSink_.get())) {
    // The first sink found inside the bin is taken as the counter.
    gst::Iterator it = gst::Iterator::Adopt(gst_bin_iterate_sinks(GST_BIN(windowSink_.get())));
    GValue item = G_VALUE_INIT;
    if (gst_iterator_next(it.get(), &item) == GST_ITERATOR_OK) counter = gst::Element::Ref(GST_ELEMENT(g_value_get_object(&item)));
    g_value_unset(&item);
  }
  if (!counter || !GST_IS_BASE_SINK(counter.get())) return 0;
  GstStructure* raw = nullptr;
  // The getter returns a structure the caller owns, hence Adopt. The count stays 0 if the
  // structure or its field is absent.
  g_object_get(counter.get(), "stats", &raw, nullptr);
  gst::Structure stats = gst::Structure::Adopt(raw);
  guint64 rendered = 0;
  if (stats) gst_structure_get_uint64(stats.get(), "rendered", &rendered);
  return rendered;
}

// Runs on the streaming thread and lets each event continue. A stream start resets the frame
// numbers; caps set the size and wake those waiting for it.
GstPadProbeReturn VideoRenderer::OnInputEvent(GstPad*, GstPadProbeInfo* info, gpointer self) {
  GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
  if (GST_EVENT_TYPE(event) == GST_EVENT_STREAM_START) static_cast<VideoRenderer*>(self)->RestartNumbering();
  if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
    GstCaps* caps = nullptr;
    // The parsed caps still belong to the event and must not be released.
    gst_event_parse_caps(event, &caps);
    if (auto size = SizeOf(caps)) {
      auto* renderer = static_cast<VideoRenderer*>(self);
      {
        // The lock ends before SetVideoSize, so the window code does not run while readers are
        // kept waiting.
        std::lock_guard guard(renderer->lock_);
        renderer->size_ = size;
        renderer->sizeKnown_.notify_all();
      }
      // Before the format goes on, so a window without a size of its own is scaled for.
      renderer->window_.SetVideoSize(*size);
    }
  }
  return GST_PAD_PROBE_OK;
}

void VideoRenderer::OnInputUnlinked(GstPad*, GstPad*, gpointer self) {
  // Another source may come next; its format is not known yet.
  auto* renderer = static_cast<VideoRenderer*>(self);
  // Only the size is forgotten; the last frame can still be copied.
  std::lock_guard guard(renderer->lock_);
  renderer->size_.reset();
}

void VideoRenderer::Stopped() {
  // Empties the appsink without waiting, as the timeout is 0, so no buffer stays queued after a
  // stop. latest_ is untouched, and the last image remains available.
  if (keeper_)
    while (GstMiniObject* queued = gst_app_sink_try_pull_object(GST_APP_SINK(keeper_.get()), 0))
      gst_mini_object_unref(queued);
}

GstFlowReturn VideoRenderer::OnNewSample(GstAppSink* sink, gpointer self) {
  static_cast<VideoRenderer*>(self)->Keep(gst::Sample::Adopt(gst_app_sink_pull_sample(sink)));
  return GST_FLOW_OK;
}

// A frame shown while paused comes through its own pull call, and may reach Keep again through
// OnNewSample once playing.
GstFlowReturn VideoRenderer::OnNewPreroll(GstAppSink* sink, gpointer self) {
  static_cast<VideoRenderer*>(self)->Keep(gst::Sample::Adopt(gst_app_sink_pull_preroll(sink)));
  return GST_FLOW_OK;
}

void VideoRenderer::Keep(gst::Sample sample) {
  if (!sample) return;
  // Counted before the duplicate check, so a prerolled frame that is delivered again adds 2 here
  // but takes only one frame number.
  framesArrived_.fetch_add(1, std::memory_order_relaxed);
  std::lock_guard guard(lock_);
  // A prerolled frame comes once more when the graph runs: it is the same frame.
  if (latest_ && gst_sample_get_buffer(latest_.get()) == gst_sample_get_buffer(sample.get())) return;
  // Frames are numbered during a hold too, so the number still gives the place in the stream once
  // the hold ends.
  ++framesThisStream_;
  // With holdFrom_ at 5, frame 5 is kept because keptNumber_ is still 4; frame 6 then finds 5 and
  // is dropped. Setting 0 ends the hold, and if frame 7 comes next it is kept as number 7.
  if (holdFrom_ != 0 && keptNumber_ >= holdFrom_) return;  // the held frame stays
  latest_ = std::move(sample);
  keptNumber_ = framesThisStream_;
  frameKept_.notify_all();
}

// Numbers start again at 1 with the new stream's first frame. latest_ stays until then, so the old
// picture can be shown while the number reads 0.
void VideoRenderer::RestartNumbering() {
  std::lock_guard guard(lock_);
  framesThisStream_ = 0;
  keptNumber_ = 0;
}

std::uint64_t VideoRenderer::FrameNumber() const {
  std::lock_guard guard(lock_);
  return keptNumber_;
}

// Waits for a kept frame numbered above after; a negative timeout waits without limit. On a
// timeout the result is not above after, which is how the caller tells. Numbering restarts with a
// new stream, so an old after value may be a long way off.
std::uint64_t VideoRenderer::WaitForFrame(std::uint64_t after, std::chrono::milliseconds timeout) const {
  std::unique_lock guard(lock_);
  auto arrived = [&] { return keptNumber_ > after; };
  if (timeout.count() < 0)
    frameKept_.wait(guard, arrived);
  else
    frameKept_.wait_for(guard, timeout, arrived);
  return keptNumber_;
}

void VideoRenderer::HoldFrame(std::uint64_t number) {
  std::lock_guard guard(lock_);
  // Applies from the next frame on. If a later frame is already kept, that one stays.
  holdFrom_ = number;
}

std::optional<VideoSize> VideoRenderer::NegotiatedSize() const {
  std::lock_guard guard(lock_);
  return size_;
}

// Returns at once when the size is known, and nullopt if the time runs out first.
std::optional<VideoSize> VideoRenderer::WaitForNegotiatedSize(std::chrono::milliseconds timeout) const {
  std::unique_lock guard(lock_);
  sizeKnown_.wait_for(guard, timeout, [&] { return size_.has_value(); });
  return size_;
}

// The returned handle keeps its sample alive when Keep replaces latest_.
gst::Sample VideoRenderer::LatestSample() const {
  std::lock_guard guard(lock_);
  return latest_;
}

// Reads the size of the encoded video entering the decoder, which may differ from the decoded
// picture's. Only the element linked directly to the input is examined, so a converter in between
// gives nullopt.
std::optional<VideoSize> VideoRenderer::DecoderInputSize() const {
  gst::Pad peer = gst::Pad::Adopt(input_ ? gst_pad_get_peer(input_) : nullptr);
  gst::Element upstream = gst::Element::Adopt(peer ? gst_pad_get_parent_element(peer.get()) : nullptr);
  GstElementFactory* factory = upstream ? gst_element_get_factory(upstream.get()) : nullptr;
  const char* klass = factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
  // The class metadata is a path such as "Codec/Decoder/Video", so a substring match is enough.
  if (!klass || !std::strstr(klass, "Decoder")) return std::nullopt;
  gst::Pad sink = gst::Pad::Adopt(gst_element_get_static_pad(upstream.get(), "sink"));
  gst::Caps caps = gst::Caps::Adopt(sink ? gst_pad_get_current_caps(sink.get()) : nullptr);
  // Empty caps have no structure 0 to read.
  if (!caps || gst_caps_is_empty(caps.get())) return std::nullopt;
  const GstStructure* s = gst_caps_get_structure(caps.get(), 0);
  VideoSize size{};
  if (!gst_structure_get_int(s, "width", &size.width) || !gst_structure_get_int(s, "height", &size.height) ||
      size.width <= 0 || size.height <= 0)
    return std::nullopt;
  return size;
}

// Writes the latest frame as a 32-bit bottom-up DIB, header first. With a null image it only
// reports the bytes needed; otherwise bufferSize gives the room on entry and the bytes used on
// success.
HRESULT VideoRenderer::CopyCurrentImage(std::int32_t* bufferSize, std::int32_t* image) const {
  if (!bufferSize) return E_POINTER;
  gst::Sample sample;
  {
    // Held only to copy the handle: converting under the lock would stall the streaming thread in
    // Keep.
    std::lock_guard guard(lock_);
    sample = latest_;
  }
  GstVideoInfo info;
  if (!sample || !gst_video_info_from_caps(&info, gst_sample_get_caps(sample.get()))) return E_UNEXPECTED;
  const std::size_t width = static_cast<std::size_t>(GST_VIDEO_INFO_WIDTH(&info));
  const std::size_t height = static_cast<std::size_t>(GST_VIDEO_INFO_HEIGHT(&info));
  const std::size_t rowBytes = width * 4;
  // A frame whose DIB does not fit the 32-bit size cannot be handed out.
  constexpr std::size_t kMax = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  // The order matters: the zero tests guard the division by rowBytes, and the limits are tested by
  // division so that no product overflows before it is checked.
  if (width == 0 || height == 0 || width > kMax / 4 || height > (kMax - sizeof(BITMAPINFOHEADER)) / rowBytes)
    return E_OUTOFMEMORY;
  const std::size_t imageBytes = rowBytes * height;
  // For 640 by 480, rows take 2560 bytes and the image 1228800, so 1228840 are needed with the
  // 40-byte header.
  const std::size_t needed = sizeof(BITMAPINFOHEADER) + imageBytes;
  if (!image) {
    *bufferSize = static_cast<std::int32_t>(needed);
    return S_OK;
  }
  // The sign is tested first, since a negative size would turn into a huge unsigned one. On this
  // path bufferSize is left as it was.
  if (*bufferSize < 0 || static_cast<std::size_t>(*bufferSize) < needed) return E_OUTOFMEMORY;

  gst::VideoFrameMapping frame(info, gst_sample_get_buffer(sample.get()), GST_MAP_READ);
  if (!frame) return E_UNEXPECTED;
  auto* out = reinterpret_cast<std::uint8_t*>(image);
  std::uint8_t* rows = out + sizeof(BITMAPINFOHEADER);
  // At 480 rows, output row 0 takes source row 479. Copying row by row also leaves out any padding
  // between source rows.
  if (GST_VIDEO_INFO_FORMAT(&info) == GST_VIDEO_FORMAT_BGRx) {
    // BGRx is the DIB's own byte order; only the row order turns over.
    for (std::size_t y = 0; y < height; ++y)
      std::memcpy(rows + y * rowBytes, frame.row(0, static_cast<int>(height - 1 - y)), rowBytes);
  } else if (!dibRows_.Write(frame.get(), rows)) {
    return E_UNEXPECTED;
  }

  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = static_cast<std::int32_t>(width);
  header.biHeight = static_cast<std::int32_t>(height);  // positive: the rows run bottom-up
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<std::uint32_t>(imageBytes);
  // Written after the rows, so a failed conversion leaves no header that would make the buffer
  // look complete.
  std::memcpy(out, &header, sizeof header);
  *bufferSize = static_cast<std::int32_t>(needed);
  return S_OK;
}

}  // namespace tessoma::dshow
