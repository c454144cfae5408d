#include "platform/vcam/vcamsrc.h"

#include <gst/video/video.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/gst/handle.h"
#include "platform/vcam/control.h"
#include "platform/vcam/jpeg_encoder.h"
#include "platform/vcam/pattern.h"

GST_DEBUG_CATEGORY_STATIC(vcamsrc_debug);
#define GST_CAT_DEFAULT vcamsrc_debug

namespace vcam = tessoma::vcam;

namespace {

constexpr GstClockTime kDefaultFrameDuration = GST_SECOND / vcam::kFramesPerSecond;
// With `warmup`, how long the picture takes to reach its full light after a start.
constexpr GstClockTime kWarmupTime = GST_SECOND;
// ...and how dark its first frame is.
constexpr double kWarmupStartGain = 0.08;
// The streaming thread looks at the control folder no more often than this.
constexpr gint64 kPollIntervalUs = 100 * G_TIME_SPAN_MILLISECOND;
// Frames in the source's ring: what the renderer's branches keep at their fullest, plus
// spares, and at least that many beyond what downstream asks for.
constexpr guint kRingBuffers = 8;
constexpr guint kSpareRingBuffers = 2;

constexpr const char* kJpegCaps = "image/jpeg";

// The raw formats, by their GStreamer names (which are also their mode tokens).
constexpr struct {
  vcam::Format format;
  vcam::PixelLayout layout;
} kRawFormats[] = {
    {vcam::Format::YUY2, vcam::PixelLayout::YUY2},
    {vcam::Format::I420, vcam::PixelLayout::I420},
    {vcam::Format::BGRx, vcam::PixelLayout::BGRx},
};

const char* token_of(vcam::Format format) {
  for (const auto& f : vcam::kFormats)
    if (f.format == format) return f.token;
  return "";
}

// (transfer full)
GstStructure* structure_for(vcam::Format format, vcam::FrameSize size) {
  GstStructure* s = format == vcam::Format::MJPG
                        ? gst_structure_new_empty(kJpegCaps)
                        : gst_structure_new("video/x-raw", "format", G_TYPE_STRING, token_of(format), nullptr);
  GValue rates = G_VALUE_INIT, rate = G_VALUE_INIT;
  g_value_init(&rates, GST_TYPE_LIST);
  g_value_init(&rate, GST_TYPE_FRACTION);
  for (int fps : vcam::kFrameRates) {
    gst_value_set_fraction(&rate, fps, 1);
    gst_value_list_append_value(&rates, &rate);
  }
  g_value_unset(&rate);
  gst_structure_set(s, "width", G_TYPE_INT, size.width, "height", G_TYPE_INT, size.height, nullptr);
  gst_structure_take_value(s, "framerate", &rates);
  gst_structure_set(s, "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
  return s;
}

// Everything the camera offers; `first` (when set) leads, as a camera lists the format it
// is in before the others. (transfer full)
GstCaps* offered_caps(std::optional<vcam::Format> first) {
  GstCaps* caps = gst_caps_new_empty();
  auto append = [&](vcam::Format format) {
    for (const vcam::FrameSize& size : vcam::kFrameSizes)
      gst_caps_append_structure(caps, structure_for(format, size));
  };
  if (first) append(*first);
  for (const auto& f : vcam::kFormats)
    if (f.format != first) append(f.format);
  return caps;
}

enum { PROP_0, PROP_DEVICE_NAME };

}  // namespace

// What an MJPEG stream needs beside the picture: the encoder and the raw frame it takes.
struct JpegStage {
  vcam::JpegEncoder encoder;
  std::vector<uint8_t> frame;  // I420, planes packed
  int width = 0, height = 0;
  size_t max_size = 0;
};

struct _TessomaVcamSrc {
  GstPushSrc parent;

  GstVideoInfo info;  // raw formats
  gboolean jpeg;
  GstClockTime frame_duration;
  vcam::Pattern* pattern;
  JpegStage* jpeg_stage;
  gboolean warmup;  // the control folder's switch, read at start

  guint64 frames;
  GstClockTime next_time;  // running time of the next frame
  gint64 last_poll_us;
  gboolean gone;

  // Guarded by the object lock.
  GstClockID clock_id;
  gboolean flushing;
};

G_DEFINE_TYPE(TessomaVcamSrc, tessoma_vcam_src, GST_TYPE_PUSH_SRC)
GST_ELEMENT_REGISTER_DEFINE(tessomavcamsrc, "tessomavcamsrc", GST_RANK_NONE, TESSOMA_TYPE_VCAM_SRC)

GstCaps* tessoma_vcam_caps(void) { return offered_caps(std::nullopt); }

static GstCaps* tessoma_vcam_src_get_caps(GstBaseSrc*, GstCaps* filter) {
  auto caps = tessoma::gst::Caps::Adopt(offered_caps(vcam::current_mode().format));
  if (!filter) return caps.release();
  return gst_caps_intersect_full(filter, caps.get(), GST_CAPS_INTERSECT_FIRST);
}

static void post_start_fault(TessomaVcamSrc* self) {
  if (vcam::is_unplugged())
    GST_ELEMENT_ERROR(self, RESOURCE, NOT_FOUND,
                      ("Device \"%s\" was disconnected.", vcam::kDeviceName),
                      ("unplugged is present in %s", vcam::state_dir().c_str()));
  else
    GST_ELEMENT_ERROR(self, RESOURCE, BUSY,
                      ("Device \"%s\" is busy: it is in use by another program.",
                       vcam::kDeviceName),
                      ("busy is present in %s", vcam::state_dir().c_str()));
}

static gboolean tessoma_vcam_src_start(GstBaseSrc* bsrc) {
  auto* self = TESSOMA_VCAM_SRC(bsrc);
  if (vcam::is_unplugged() || vcam::is_busy()) {
    post_start_fault(self);
    return FALSE;
  }
  self->frames = 0;
  self->warmup = vcam::is_warming_up();
  self->next_time = GST_CLOCK_TIME_NONE;
  self->last_poll_us = g_get_monotonic_time();
  self->gone = FALSE;
  return TRUE;
}

static GstCaps* tessoma_vcam_src_fixate(GstBaseSrc* bsrc, GstCaps* caps) {
  // Downstream left the size or format open: come up in the device's current mode, as a
  // real camera does in whatever mode it was last left in. The mode's size and format
  // together first, then its size in any format.
  const vcam::Mode mode = vcam::current_mode();
  const vcam::FrameSize size = mode.size;
  auto given = tessoma::gst::Caps::Adopt(caps);  // fixate takes its caps over
  auto narrow = [&](GstCaps* wantedCaps) {
    auto wanted = tessoma::gst::Caps::Adopt(wantedCaps);
    auto preferred =
        tessoma::gst::Caps::Adopt(gst_caps_intersect_full(given.get(), wanted.get(), GST_CAPS_INTERSECT_FIRST));
    if (gst_caps_is_empty(preferred.get())) return false;
    given = std::move(preferred);
    return true;
  };
  if (!mode.format || !narrow(gst_caps_new_full(structure_for(*mode.format, size), nullptr)))
    narrow(gst_caps_new_full(gst_structure_new("video/x-raw", "width", G_TYPE_INT, size.width, "height",
                                               G_TYPE_INT, size.height, nullptr),
                             gst_structure_new(kJpegCaps, "width", G_TYPE_INT, size.width, "height",
                                               G_TYPE_INT, size.height, nullptr),
                             nullptr));
  caps = gst_caps_make_writable(gst_caps_truncate(given.release()));
  GstStructure* s = gst_caps_get_structure(caps, 0);
  gst_structure_fixate_field_nearest_int(s, "width", size.width);
  gst_structure_fixate_field_nearest_int(s, "height", size.height);
  gst_structure_fixate_field_nearest_fraction(s, "framerate", vcam::kFramesPerSecond, 1);
  return GST_BASE_SRC_CLASS(tessoma_vcam_src_parent_class)->fixate(bsrc, caps);
}

static GstClockTime duration_of(gint num, gint den) {
  return num > 0 && den > 0 ? gst_util_uint64_scale_int(GST_SECOND, den, num) : kDefaultFrameDuration;
}

static gboolean set_jpeg_caps(TessomaVcamSrc* self, GstCaps* caps) {
  const GstStructure* s = gst_caps_get_structure(caps, 0);
  gint width = 0, height = 0, num = 0, den = 0;
  if (!gst_structure_get_int(s, "width", &width) || !gst_structure_get_int(s, "height", &height) ||
      !gst_structure_get_fraction(s, "framerate", &num, &den))
    return FALSE;
  // JFIF: BT.601 weights, full range.
  self->pattern->configure(vcam::PixelLayout::I420, width, height, 0.299, 0.114, true);
  JpegStage& stage = *self->jpeg_stage;
  stage.width = width;
  stage.height = height;
  stage.frame.resize(size_t(width) * height * 3 / 2);
  stage.max_size = vcam::JpegEncoder::max_size(width, height);
  self->jpeg = TRUE;
  self->frame_duration = duration_of(num, den);
  return TRUE;
}

static gboolean tessoma_vcam_src_set_caps(GstBaseSrc* bsrc, GstCaps* caps) {
  auto* self = TESSOMA_VCAM_SRC(bsrc);
  if (gst_structure_has_name(gst_caps_get_structure(caps, 0), kJpegCaps)) {
    if (!set_jpeg_caps(self, caps)) return FALSE;
    GST_DEBUG_OBJECT(self, "streaming %" GST_PTR_FORMAT, caps);
    return TRUE;
  }
  GstVideoInfo info;
  if (!gst_video_info_from_caps(&info, caps)) return FALSE;

  const char* name = gst_video_format_to_string(GST_VIDEO_INFO_FORMAT(&info));
  const auto* format = std::find_if(std::begin(kRawFormats), std::end(kRawFormats),
                                    [&](const auto& f) { return g_strcmp0(token_of(f.format), name) == 0; });
  if (format == std::end(kRawFormats)) return FALSE;

  gdouble kr = 0.299, kb = 0.114;
  gst_video_color_matrix_get_Kr_Kb(info.colorimetry.matrix, &kr, &kb);
  self->pattern->configure(format->layout, GST_VIDEO_INFO_WIDTH(&info),
                           GST_VIDEO_INFO_HEIGHT(&info), kr, kb);
  self->info = info;
  self->jpeg = FALSE;
  self->frame_duration = duration_of(GST_VIDEO_INFO_FPS_N(&info), GST_VIDEO_INFO_FPS_D(&info));
  GST_DEBUG_OBJECT(self, "streaming %" GST_PTR_FORMAT, caps);
  return TRUE;
}

static gboolean tessoma_vcam_src_decide_allocation(GstBaseSrc* bsrc, GstQuery* query) {
  auto* self = TESSOMA_VCAM_SRC(bsrc);
  GstCaps* caps = nullptr;
  gst_query_parse_allocation(query, &caps, nullptr);
  if (!caps) return FALSE;
  const gboolean jpeg = gst_structure_has_name(gst_caps_get_structure(caps, 0), kJpegCaps);
  GstVideoInfo info;
  if (!jpeg && !gst_video_info_from_caps(&info, caps)) return FALSE;
  // A JPEG frame is written into room for the largest it can become, then trimmed.
  const guint frame_size = jpeg ? guint(self->jpeg_stage->max_size) : guint(info.size);

  using Pool = tessoma::Handle<tessoma::gst::ObjectTraits<GstBufferPool>>;
  Pool pool;
  guint size = frame_size, min = 0, max = 0;
  const gboolean update = gst_query_get_n_allocation_pools(query) > 0;
  if (update) {
    gst_query_parse_nth_allocation_pool(query, 0, pool.put(), &size, &min, &max);
    size = MAX(size, frame_size);
  }
  if (jpeg) {
    // Downstream's pool is made for raw frames; encoded ones come from a plain ring.
    pool = Pool::Adopt(gst_buffer_pool_new());
  } else if (!pool) {
    pool = Pool::Adopt(gst_video_buffer_pool_new());
  }
  // Like a capture driver's ring: a fixed set of frames, all made when streaming starts,
  // enough for what downstream keeps at once. The source waits when all are taken instead
  // of growing the set at whatever moment downstream happens to hold one more.
  min = max = MAX(min + kSpareRingBuffers, kRingBuffers);

  GstStructure* config = gst_buffer_pool_get_config(pool.get());
  gst_buffer_pool_config_set_params(config, caps, size, min, max);
  if (!jpeg && gst_query_find_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr))
    gst_buffer_pool_config_add_option(config, GST_BUFFER_POOL_OPTION_VIDEO_META);
  gst_buffer_pool_set_config(pool.get(), config);

  if (update)
    gst_query_set_nth_allocation_pool(query, 0, pool.get(), size, min, max);
  else
    gst_query_add_allocation_pool(query, pool.get(), size, min, max);
  return GST_BASE_SRC_CLASS(tessoma_vcam_src_parent_class)->decide_allocation(bsrc, query);
}

static gboolean tessoma_vcam_src_query(GstBaseSrc* bsrc, GstQuery* query) {
  if (GST_QUERY_TYPE(query) == GST_QUERY_LATENCY) {
    // A frame exists only once it has been "exposed": one frame of latency.
    const GstClockTime frame = TESSOMA_VCAM_SRC(bsrc)->frame_duration;
    gst_query_set_latency(query, TRUE, frame, frame);
    return TRUE;
  }
  return GST_BASE_SRC_CLASS(tessoma_vcam_src_parent_class)->query(bsrc, query);
}

static gboolean tessoma_vcam_src_unlock(GstBaseSrc* bsrc) {
  auto* self = TESSOMA_VCAM_SRC(bsrc);
  GST_OBJECT_LOCK(self);
  self->flushing = TRUE;
  if (self->clock_id) gst_clock_id_unschedule(self->clock_id);
  GST_OBJECT_UNLOCK(self);
  return TRUE;
}

static gboolean tessoma_vcam_src_unlock_stop(GstBaseSrc* bsrc) {
  auto* self = TESSOMA_VCAM_SRC(bsrc);
  GST_OBJECT_LOCK(self);
  self->flushing = FALSE;
  GST_OBJECT_UNLOCK(self);
  return TRUE;
}

// Blocks until the next frame is due, as a camera delivers at its own pace. Sets the
// frame's running time in *pts.
static GstFlowReturn wait_for_frame(TessomaVcamSrc* self, GstClockTime* pts) {
  auto clock = tessoma::Handle<tessoma::gst::ObjectTraits<GstClock>>::Adopt(gst_element_get_clock(GST_ELEMENT(self)));
  if (!clock) {
    *pts = self->frames * self->frame_duration;
    return GST_FLOW_OK;
  }
  const GstClockTime base = gst_element_get_base_time(GST_ELEMENT(self));
  const GstClockTime now = gst_clock_get_time(clock.get());
  const GstClockTime running = now > base ? now - base : 0;
  if (!GST_CLOCK_TIME_IS_VALID(self->next_time)) {
    self->next_time = running;
  } else if (self->next_time + self->frame_duration <= running) {
    // Downstream held us up: like a sensor, skip the frames missed rather than burst.
    const guint64 missed = (running - self->next_time) / self->frame_duration;
    self->next_time += missed * self->frame_duration;
    self->frames += missed;
  }

  auto id = tessoma::gst::ClockId::Adopt(gst_clock_new_single_shot_id(clock.get(), base + self->next_time));
  clock.reset();
  GST_OBJECT_LOCK(self);
  if (self->flushing) {
    GST_OBJECT_UNLOCK(self);
    return GST_FLOW_FLUSHING;
  }
  self->clock_id = id.get();  // borrowed, for unlock to unschedule while we wait
  GST_OBJECT_UNLOCK(self);

  const GstClockReturn ret = gst_clock_id_wait(id.get(), nullptr);

  GST_OBJECT_LOCK(self);
  self->clock_id = nullptr;
  GST_OBJECT_UNLOCK(self);
  if (ret == GST_CLOCK_UNSCHEDULED) return GST_FLOW_FLUSHING;

  *pts = self->next_time;
  self->next_time += self->frame_duration;
  return GST_FLOW_OK;
}

// With `warmup`, the light a frame gets: dark at the start, brightening smoothly (no
// overshoot) to full over kWarmupTime, then steady. Counted in frames since the start, so
// frames skipped under load still move the ramp on.
static double exposure_gain(const TessomaVcamSrc* self) {
  if (!self->warmup) return 1.0;
  const double t = double(self->frames * self->frame_duration) / double(kWarmupTime);
  if (t >= 1.0) return 1.0;
  return kWarmupStartGain + (1.0 - kWarmupStartGain) * t * t * (3.0 - 2.0 * t);
}

static void draw(TessomaVcamSrc* self, const vcam::PlaneRef* planes) {
  self->pattern->render(self->frames, planes);
  if (const double gain = exposure_gain(self); gain < 1.0) self->pattern->dim(planes, gain);
}

static gboolean fill_raw(TessomaVcamSrc* self, GstBuffer* buf) {
  GstVideoFrame frame;
  if (!gst_video_frame_map(&frame, &self->info, buf, GST_MAP_WRITE)) {
    GST_ELEMENT_ERROR(self, RESOURCE, WRITE, (nullptr), ("could not map the output buffer"));
    return FALSE;
  }
  vcam::PlaneRef planes[GST_VIDEO_MAX_PLANES];
  for (guint i = 0; i < GST_VIDEO_FRAME_N_PLANES(&frame); ++i)
    planes[i] = {static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, i)),
                 GST_VIDEO_FRAME_PLANE_STRIDE(&frame, i)};
  draw(self, planes);
  gst_video_frame_unmap(&frame);
  return TRUE;
}

static gboolean fill_jpeg(TessomaVcamSrc* self, GstBuffer* buf) {
  JpegStage& stage = *self->jpeg_stage;
  const int w = stage.width, h = stage.height;
  uint8_t* y = stage.frame.data();
  const vcam::PlaneRef planes[3] = {{y, w}, {y + size_t(w) * h, w / 2}, {y + size_t(w) * h * 5 / 4, w / 2}};
  draw(self, planes);

  GstMapInfo map;
  if (!gst_buffer_map(buf, &map, GST_MAP_WRITE)) {
    GST_ELEMENT_ERROR(self, RESOURCE, WRITE, (nullptr), ("could not map the output buffer"));
    return FALSE;
  }
  const size_t written = stage.encoder.encode(planes, w, h, map.data, map.size);
  gst_buffer_unmap(buf, &map);
  if (!written) {
    GST_ELEMENT_ERROR(self, STREAM, ENCODE, (nullptr), ("could not compress a %dx%d frame", w, h));
    return FALSE;
  }
  gst_buffer_set_size(buf, gssize(written));
  return TRUE;
}

static GstFlowReturn tessoma_vcam_src_fill(GstPushSrc* psrc, GstBuffer* buf) {
  auto* self = TESSOMA_VCAM_SRC(psrc);
  if (self->gone) return GST_FLOW_ERROR;

  const gint64 now_us = g_get_monotonic_time();
  if (now_us - self->last_poll_us >= kPollIntervalUs) {
    self->last_poll_us = now_us;
    if (vcam::is_unplugged()) {
      self->gone = TRUE;
      GST_ELEMENT_ERROR(self, RESOURCE, READ,
                        ("Device \"%s\" was disconnected.", vcam::kDeviceName),
                        ("unplugged appeared in %s while streaming", vcam::state_dir().c_str()));
      return GST_FLOW_ERROR;
    }
  }

  GstClockTime pts;
  if (GstFlowReturn ret = wait_for_frame(self, &pts); ret != GST_FLOW_OK) return ret;

  const gboolean ok = self->jpeg ? fill_jpeg(self, buf) : fill_raw(self, buf);
  if (!ok) return GST_FLOW_ERROR;

  GST_BUFFER_PTS(buf) = pts;
  GST_BUFFER_DTS(buf) = pts;
  GST_BUFFER_DURATION(buf) = self->frame_duration;
  GST_BUFFER_OFFSET(buf) = self->frames;
  GST_BUFFER_OFFSET_END(buf) = self->frames + 1;
  ++self->frames;
  return GST_FLOW_OK;
}

static void tessoma_vcam_src_get_property(GObject* object, guint id, GValue* value,
                                          GParamSpec* pspec) {
  switch (id) {
    case PROP_DEVICE_NAME: g_value_set_string(value, vcam::kDeviceName); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void tessoma_vcam_src_finalize(GObject* object) {
  delete TESSOMA_VCAM_SRC(object)->pattern;
  delete TESSOMA_VCAM_SRC(object)->jpeg_stage;
  G_OBJECT_CLASS(tessoma_vcam_src_parent_class)->finalize(object);
}

static void tessoma_vcam_src_class_init(TessomaVcamSrcClass* klass) {
  GST_DEBUG_CATEGORY_INIT(vcamsrc_debug, "tessomavcamsrc", 0, "Tessoma virtual camera source");

  auto* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->get_property = tessoma_vcam_src_get_property;
  gobject_class->finalize = tessoma_vcam_src_finalize;
  g_object_class_install_property(
      gobject_class, PROP_DEVICE_NAME,
      g_param_spec_string("device-name", "Device name", "Name of the camera", vcam::kDeviceName,
                          static_cast<GParamFlags>(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));

  auto* element_class = GST_ELEMENT_CLASS(klass);
  gst_element_class_set_static_metadata(element_class, "Tessoma virtual camera", "Source/Video",
                                        "Live moving picture standing in for a webcam",
                                        "Tessoma developers");
  auto caps = tessoma::gst::Caps::Adopt(tessoma_vcam_caps());
  gst_element_class_add_pad_template(element_class,
                                     gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, caps.get()));

  auto* basesrc_class = GST_BASE_SRC_CLASS(klass);
  basesrc_class->start = tessoma_vcam_src_start;
  basesrc_class->get_caps = tessoma_vcam_src_get_caps;
  basesrc_class->fixate = tessoma_vcam_src_fixate;
  basesrc_class->set_caps = tessoma_vcam_src_set_caps;
  basesrc_class->decide_allocation = tessoma_vcam_src_decide_allocation;
  basesrc_class->query = tessoma_vcam_src_query;
  basesrc_class->unlock = tessoma_vcam_src_unlock;
  basesrc_class->unlock_stop = tessoma_vcam_src_unlock_stop;

  GST_PUSH_SRC_CLASS(klass)->fill = tessoma_vcam_src_fill;
}

static void tessoma_vcam_src_init(TessomaVcamSrc* self) {
  gst_video_info_init(&self->info);
  self->pattern = new vcam::Pattern();
  self->jpeg_stage = new JpegStage();
  self->frame_duration = kDefaultFrameDuration;
  self->next_time = GST_CLOCK_TIME_NONE;
  gst_base_src_set_live(GST_BASE_SRC(self), TRUE);
  gst_base_src_set_format(GST_BASE_SRC(self), GST_FORMAT_TIME);
}
