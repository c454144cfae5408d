#include "platform/dshow/gstreamer/video_renderer.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <cstring>
#include <limits>

#include "platform/dshow/gstreamer/log.h"
#include "platform/dshow/gstreamer/renderer_element.h"
#include "platform/gst/mapping.h"

namespace tessoma::dshow {

namespace {

// The header of a packed device-independent bitmap, laid out byte for byte.
struct BitmapInfoHeader {
  std::uint32_t biSize;
  std::int32_t biWidth;
  std::int32_t biHeight;
  std::uint16_t biPlanes;
  std::uint16_t biBitCount;
  std::uint32_t biCompression;
  std::uint32_t biSizeImage;
  std::int32_t biXPelsPerMeter;
  std::int32_t biYPelsPerMeter;
  std::uint32_t biClrUsed;
  std::uint32_t biClrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40);
constexpr std::uint32_t kBiRgb = 0;

gst::Element Make(const char* factory, const char* name) {
  gst::Element e = gst::Element::Ref(gst_element_factory_make(factory, name));
  if (!e) Log(LogLevel::kError, "the renderer needs the element \"%s\", which is not installed", factory);
  return e;
}

std::optional<VideoSize> SizeOf(GstCaps* caps) {
  GstVideoInfo info;
  if (!caps || !gst_video_info_from_caps(&info, caps)) return std::nullopt;
  return VideoSize{GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info)};
}

}  // namespace

VideoRenderer::VideoRenderer(GstBin* bin) {
  gst::Element tee = Make("tee", "fanout");
  gst::Element queue = Make("queue", "keeper-queue");
  gst::Element convert = Make("videoconvert", "keeper-convert");
  keeper_ = Make("appsink", "keeper");
  if (!tee || !queue || !convert || !keeper_) return;

  g_object_set(queue.get(), "max-size-buffers", 3u, "max-size-bytes", 0u, "max-size-time", guint64{0}, nullptr);
  gst::Caps bgrx = gst::Caps::Adopt(gst_caps_from_string("video/x-raw, format=(string)BGRx"));
  g_object_set(keeper_.get(), "caps", bgrx.get(), "sync", TRUE, "max-buffers", 1u, "drop", TRUE,
               "enable-last-sample", FALSE, nullptr);
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = &VideoRenderer::OnNewSample;
  callbacks.new_preroll = &VideoRenderer::OnNewPreroll;
  gst_app_sink_set_callbacks(GST_APP_SINK(keeper_.get()), &callbacks, this, nullptr);

  gst_bin_add_many(bin, tee.get(), queue.get(), convert.get(), keeper_.get(), nullptr);
  if (!gst_element_link_many(tee.get(), queue.get(), convert.get(), keeper_.get(), nullptr))
    Log(LogLevel::kError, "the renderer's elements do not link");

  gst::Pad teeSink = gst::Pad::Adopt(gst_element_get_static_pad(tee.get(), "sink"));
  GstPadTemplate* templ = gst_element_class_get_pad_template(GST_ELEMENT_GET_CLASS(bin), kRendererInputName);
  input_ = gst_ghost_pad_new_from_template(kRendererInputName, teeSink.get(), templ);
  gst_pad_add_probe(input_, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &VideoRenderer::OnInputEvent, this, nullptr);
  g_signal_connect(input_, "unlinked", G_CALLBACK(&VideoRenderer::OnInputUnlinked), this);
  gst_element_add_pad(GST_ELEMENT(bin), input_);
}

VideoRenderer::~VideoRenderer() = default;

GstPadProbeReturn VideoRenderer::OnInputEvent(GstPad*, GstPadProbeInfo* info, gpointer self) {
  GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
  if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    if (auto size = SizeOf(caps)) {
      auto* renderer = static_cast<VideoRenderer*>(self);
      std::lock_guard guard(renderer->lock_);
      renderer->size_ = size;
      renderer->sizeKnown_.notify_all();
    }
  }
  return GST_PAD_PROBE_OK;
}

void VideoRenderer::OnInputUnlinked(GstPad*, GstPad*, gpointer self) {
  // Another source may come next; its format is not known yet.
  auto* renderer = static_cast<VideoRenderer*>(self);
  std::lock_guard guard(renderer->lock_);
  renderer->size_.reset();
}

GstFlowReturn VideoRenderer::OnNewSample(GstAppSink* sink, gpointer self) {
  static_cast<VideoRenderer*>(self)->Keep(gst::Sample::Adopt(gst_app_sink_pull_sample(sink)));
  return GST_FLOW_OK;
}

GstFlowReturn VideoRenderer::OnNewPreroll(GstAppSink* sink, gpointer self) {
  static_cast<VideoRenderer*>(self)->Keep(gst::Sample::Adopt(gst_app_sink_pull_preroll(sink)));
  return GST_FLOW_OK;
}

void VideoRenderer::Keep(gst::Sample sample) {
  if (!sample) return;
  std::lock_guard guard(lock_);
  latest_ = std::move(sample);
}

std::optional<VideoSize> VideoRenderer::NegotiatedSize() const {
  std::lock_guard guard(lock_);
  return size_;
}

std::optional<VideoSize> VideoRenderer::WaitForNegotiatedSize(std::chrono::milliseconds timeout) const {
  std::unique_lock guard(lock_);
  sizeKnown_.wait_for(guard, timeout, [&] { return size_.has_value(); });
  return size_;
}

HRESULT VideoRenderer::CopyCurrentImage(std::int32_t* bufferSize, std::int32_t* image) const {
  if (!bufferSize) return E_POINTER;
  gst::Sample sample;
  {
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
  if (width == 0 || height == 0 || width > kMax / 4 || height > (kMax - sizeof(BitmapInfoHeader)) / rowBytes)
    return E_OUTOFMEMORY;
  const std::size_t imageBytes = rowBytes * height;
  const std::size_t needed = sizeof(BitmapInfoHeader) + imageBytes;
  if (!image) {
    *bufferSize = static_cast<std::int32_t>(needed);
    return S_OK;
  }
  if (*bufferSize < 0 || static_cast<std::size_t>(*bufferSize) < needed) return E_OUTOFMEMORY;

  gst::VideoFrameMapping frame(info, gst_sample_get_buffer(sample.get()), GST_MAP_READ);
  if (!frame) return E_UNEXPECTED;
  BitmapInfoHeader header{};
  header.biSize = sizeof(BitmapInfoHeader);
  header.biWidth = static_cast<std::int32_t>(width);
  header.biHeight = static_cast<std::int32_t>(height);  // positive: the rows run bottom-up
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = kBiRgb;
  header.biSizeImage = static_cast<std::uint32_t>(imageBytes);
  auto* out = reinterpret_cast<std::uint8_t*>(image);
  std::memcpy(out, &header, sizeof header);
  out += sizeof header;
  // BGRx is the DIB's own byte order; only the row order turns over.
  for (std::size_t y = 0; y < height; ++y)
    std::memcpy(out + y * rowBytes, frame.row(0, static_cast<int>(height - 1 - y)), rowBytes);
  *bufferSize = static_cast<std::int32_t>(needed);
  return S_OK;
}

}  // namespace tessoma::dshow
