#include "platform/vcam/vcamsrc.h"

#include <gst/video/video.h>

#include <algorithm>

#include "platform/gst/handle.h"
#include "platform/vcam/control.h"
#include "platform/vcam/pattern.h"

GST_DEBUG_CATEGORY_STATIC(vcamsrc_debug);
#define GST_CAT_DEFAULT vcamsrc_debug

namespace vcam = tessoma::vcam;

namespace {

constexpr GstClockTime kFrameDuration = GST_SECOND / vcam::kFramesPerSecond;
// The streaming thread looks at the control folder no more often than this.
constexpr gint64 kPollIntervalUs = 100 * G_TIME_SPAN_MILLISECOND;
// Frames in the source's ring: what the renderer's branches keep at their fullest, plus
// spares, and at least that many beyond what downstream asks for.
constexpr guint kRingBuffers = 8;
constexpr guint kSpareRingBuffers = 2;

constexpr struct {
  const char* name;
  vcam::PixelLayout layout;
} kFormats[] = {
    {"YUY2", vcam::PixelLayout::YUY2},
    {"I420", vcam::PixelLayout::I420},
    {"BGRx", vcam::PixelLayout::BGRx},
};

enum { PROP_0, PROP_DEVICE_NAME };

}  // namespace

struct _TessomaVcamSrc {
  GstPushSrc parent;

  GstVideoInfo info;
  vcam::Pattern* pattern;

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

GstCaps* tessoma_vcam_caps(void) {
  GstCaps* caps = gst_caps_new_empty();
  for (const auto& format : kFormats)
    for (const vcam::FrameSize& size : vcam::kFrameSizes)
      gst_caps_append_structure(
          caps, gst_structure_new("video/x-raw", "format", G_TYPE_STRING, format.name, "width",
                                  G_TYPE_INT, size.width, "height", G_TYPE_INT, size.height,
                                  "framerate", GST_TYPE_FRACTION, vcam::kFramesPerSecond, 1,
                                  "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr));
  return caps;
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
  self->next_time = GST_CLOCK_TIME_NONE;
  self->last_poll_us = g_get_monotonic_time();
  self->gone = FALSE;
  return TRUE;
}

static GstCaps* tessoma_vcam_src_fixate(GstBaseSrc* bsrc, GstCaps* caps) {
  // Downstream left the size open: come up in the device's current mode, as a real
  // camera does in whatever mode it was last left in.
  const vcam::FrameSize mode = vcam::current_mode();
  auto wanted = tessoma::gst::Caps::Adopt(gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, mode.width,
                                                               "height", G_TYPE_INT, mode.height, nullptr));
  auto preferred = tessoma::gst::Caps::Adopt(gst_caps_intersect_full(caps, wanted.get(), GST_CAPS_INTERSECT_FIRST));
  auto given = tessoma::gst::Caps::Adopt(caps);  // fixate takes its caps over
  if (!gst_caps_is_empty(preferred.get())) given = std::move(preferred);
  caps = gst_caps_make_writable(gst_caps_truncate(given.release()));
  GstStructure* s = gst_caps_get_structure(caps, 0);
  gst_structure_fixate_field_nearest_int(s, "width", mode.width);
  gst_structure_fixate_field_nearest_int(s, "height", mode.height);
  gst_structure_fixate_field_nearest_fraction(s, "framerate", vcam::kFramesPerSecond, 1);
  return GST_BASE_SRC_CLASS(tessoma_vcam_src_parent_class)->fixate(bsrc, caps);
}

static gboolean tessoma_vcam_src_set_caps(GstBaseSrc* bsrc, GstCaps* caps) {
  auto* self = TESSOMA_VCAM_SRC(bsrc);
  GstVideoInfo info;
  if (!gst_video_info_from_caps(&info, caps)) return FALSE;

  const char* name = gst_video_format_to_string(GST_VIDEO_INFO_FORMAT(&info));
  const auto* format = std::find_if(std::begin(kFormats), std::end(kFormats),
                                    [&](const auto& f) { return g_strcmp0(f.name, name) == 0; });
  if (format == std::end(kFormats)) return FALSE;

  gdouble kr = 0.299, kb = 0.114;
  gst_video_color_matrix_get_Kr_Kb(info.colorimetry.matrix, &kr, &kb);
  self->pattern->configure(format->layout, GST_VIDEO_INFO_WIDTH(&info),
                           GST_VIDEO_INFO_HEIGHT(&info), kr, kb);
  self->info = info;
  GST_DEBUG_OBJECT(self, "streaming %" GST_PTR_FORMAT, caps);
  return TRUE;
}

static gboolean tessoma_vcam_src_decide_allocation(GstBaseSrc* bsrc, GstQuery* query) {
  GstCaps* caps = nullptr;
  gst_query_parse_allocation(query, &caps, nullptr);
  GstVideoInfo info;
  if (!caps || !gst_video_info_from_caps(&info, caps)) return FALSE;

  tessoma::Handle<tessoma::gst::ObjectTraits<GstBufferPool>> pool;
  guint size = info.size, min = 0, max = 0;
  const gboolean update = gst_query_get_n_allocation_pools(query) > 0;
  if (update) {
    gst_query_parse_nth_allocation_pool(query, 0, pool.put(), &size, &min, &max);
    size = MAX(size, (guint)info.size);
  }
  if (!pool) pool = decltype(pool)::Adopt(gst_video_buffer_pool_new());
  // Like a capture driver's ring: a fixed set of frames, all made when streaming starts,
  // enough for what downstream keeps at once. The source waits when all are taken instead
  // of growing the set at whatever moment downstream happens to hold one more.
  min = max = MAX(min + kSpareRingBuffers, kRingBuffers);

  GstStructure* config = gst_buffer_pool_get_config(pool.get());
  gst_buffer_pool_config_set_params(config, caps, size, min, max);
  if (gst_query_find_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr))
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
    gst_query_set_latency(query, TRUE, kFrameDuration, kFrameDuration);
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
    *pts = self->frames * kFrameDuration;
    return GST_FLOW_OK;
  }
  const GstClockTime base = gst_element_get_base_time(GST_ELEMENT(self));
  const GstClockTime now = gst_clock_get_time(clock.get());
  const GstClockTime running = now > base ? now - base : 0;
  if (!GST_CLOCK_TIME_IS_VALID(self->next_time)) {
    self->next_time = running;
  } else if (self->next_time + kFrameDuration <= running) {
    // Downstream held us up: like a sensor, skip the frames missed rather than burst.
    const guint64 missed = (running - self->next_time) / kFrameDuration;
    self->next_time += missed * kFrameDuration;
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
  self->next_time += kFrameDuration;
  return GST_FLOW_OK;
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

  GstVideoFrame frame;
  if (!gst_video_frame_map(&frame, &self->info, buf, GST_MAP_WRITE)) {
    GST_ELEMENT_ERROR(self, RESOURCE, WRITE, (nullptr), ("could not map the output buffer"));
    return GST_FLOW_ERROR;
  }
  vcam::PlaneRef planes[GST_VIDEO_MAX_PLANES];
  for (guint i = 0; i < GST_VIDEO_FRAME_N_PLANES(&frame); ++i)
    planes[i] = {static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, i)),
                 GST_VIDEO_FRAME_PLANE_STRIDE(&frame, i)};
  self->pattern->render(self->frames, planes);
  gst_video_frame_unmap(&frame);

  GST_BUFFER_PTS(buf) = pts;
  GST_BUFFER_DTS(buf) = pts;
  GST_BUFFER_DURATION(buf) = kFrameDuration;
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
  self->next_time = GST_CLOCK_TIME_NONE;
  gst_base_src_set_live(GST_BASE_SRC(self), TRUE);
  gst_base_src_set_format(GST_BASE_SRC(self), GST_FORMAT_TIME);
}
