#include "platform/dshow/gstreamer/dib_rows.h"

#include <algorithm>

#include "platform/gst/handle.h"
#include "platform/gst/mapping.h"
#include "platform/parallel/batch.h"

namespace tessoma::dshow {
namespace {

// Below this many pixels one thread is quicker than waking others.
constexpr std::int64_t kBandedPixels = 256 * 1024;
constexpr int kBandAlign = 16;

// Rows that convert on their own: each output row needs only the same input row.
bool RowsIndependent(const GstVideoInfo& in) {
  if (GST_VIDEO_INFO_INTERLACE_MODE(&in) != GST_VIDEO_INTERLACE_MODE_PROGRESSIVE) return false;
  const GstVideoFormatInfo* format = in.finfo;
  if (GST_VIDEO_FORMAT_INFO_IS_TILED(format)) return false;
  for (guint c = 0; c < GST_VIDEO_FORMAT_INFO_N_COMPONENTS(format); ++c)
    if (GST_VIDEO_FORMAT_INFO_H_SUB(format, c) != 0) return false;
  return true;
}

// Planar 4:2:0 frames that videoconvert takes to BGRx in one step which gives each pair of
// rows their own chroma row: a band of whole row pairs converted as a frame of its own gets
// the pixels one pass over the whole frame gives. (Other subsampled formats, NV12 among
// them, interpolate chroma between rows, so a band's edge rows would differ.)
bool FramesOfTheirOwn(const GstVideoInfo& in) {
  if (GST_VIDEO_INFO_INTERLACE_MODE(&in) != GST_VIDEO_INTERLACE_MODE_PROGRESSIVE) return false;
  const GstVideoFormat format = GST_VIDEO_INFO_FORMAT(&in);
  return format == GST_VIDEO_FORMAT_I420 || format == GST_VIDEO_FORMAT_YV12;
}

// Rows of plane p for the frame's first `rows` rows, by the plane's vertical subsampling.
int PlaneRows(const GstVideoInfo& info, guint plane, int rows) {
  gint components[GST_VIDEO_MAX_COMPONENTS];
  gst_video_format_info_component(info.finfo, plane, components);
  return GST_VIDEO_SUB_SCALE(GST_VIDEO_FORMAT_INFO_H_SUB(info.finfo, components[0]), rows);
}

// BGRx at the input's size, laid out bottom-up: the first row in memory is the last one.
GstVideoInfo DibInfo(const GstVideoInfo& in) {
  const int width = GST_VIDEO_INFO_WIDTH(&in), height = GST_VIDEO_INFO_HEIGHT(&in);
  GstVideoInfo out;
  gst_video_info_set_format(&out, GST_VIDEO_FORMAT_BGRx, static_cast<guint>(width), static_cast<guint>(height));
  GST_VIDEO_INFO_FPS_N(&out) = GST_VIDEO_INFO_FPS_N(&in);
  GST_VIDEO_INFO_FPS_D(&out) = GST_VIDEO_INFO_FPS_D(&in);
  GST_VIDEO_INFO_PAR_N(&out) = GST_VIDEO_INFO_PAR_N(&in);
  GST_VIDEO_INFO_PAR_D(&out) = GST_VIDEO_INFO_PAR_D(&in);
  GST_VIDEO_INFO_INTERLACE_MODE(&out) = GST_VIDEO_INFO_INTERLACE_MODE(&in);
  const gsize imageBytes = static_cast<gsize>(width) * 4 * static_cast<gsize>(height);
  GST_VIDEO_INFO_PLANE_STRIDE(&out, 0) = -width * 4;
  GST_VIDEO_INFO_PLANE_OFFSET(&out, 0) = imageBytes - static_cast<gsize>(width) * 4;
  return out;
}

}  // namespace

bool DibRows::Prepare(const GstVideoInfo& in, const GstVideoInfo& out) {
  // The CPUs the process may use can change (taskset), and the bands follow them.
  const int parts = parallel::MaxParts();
  if (!bands_.empty() && parts == parts_ && gst_video_info_is_equal(&input_, &in)) return true;
  bands_.clear();
  bandTop_.clear();
  bandInput_.clear();
  bandOutput_.clear();
  input_ = in;
  parts_ = parts;
  const int width = GST_VIDEO_INFO_WIDTH(&in), height = GST_VIDEO_INFO_HEIGHT(&in);
  const bool large = parts > 1 && std::int64_t{width} * height >= kBandedPixels;
  const bool banded = large && RowsIndependent(in);
  if (large && !banded && FramesOfTheirOwn(in)) {
    const int bandRows = ((height + parts - 1) / parts + kBandAlign - 1) / kBandAlign * kBandAlign;
    for (int y = 0; y < height; y += bandRows) {
      GstVideoInfo bandIn = in, bandOut = out;
      GST_VIDEO_INFO_HEIGHT(&bandIn) = GST_VIDEO_INFO_HEIGHT(&bandOut) = std::min(bandRows, height - y);
      bands_.push_back(Converter::Adopt(gst_video_converter_new(
          &bandIn, &bandOut, gst_structure_new("config", GST_VIDEO_CONVERTER_OPT_THREADS, G_TYPE_UINT, 1u, nullptr))));
      if (!bands_.back()) {
        bands_.clear();
        bandTop_.clear();
        bandInput_.clear();
        bandOutput_.clear();
        return false;
      }
      bandTop_.push_back(y);
      bandInput_.push_back(bandIn);
      bandOutput_.push_back(bandOut);
    }
    return true;
  }
  if (!banded) {
    // One thread: the converter's own threads give other pixels than one pass for some
    // formats with vertically shared chroma (NV12 among them).
    bands_.push_back(Converter::Adopt(gst_video_converter_new(
        &in, &out, gst_structure_new("config", GST_VIDEO_CONVERTER_OPT_THREADS, G_TYPE_UINT, 1u, nullptr))));
    if (bands_.back()) return true;
    bands_.clear();
    return false;
  }
  const int bandRows = ((height + parts - 1) / parts + kBandAlign - 1) / kBandAlign * kBandAlign;
  for (int y = 0; y < height; y += bandRows) {
    const int rows = std::min(bandRows, height - y);
    // Each band writes only its own rows: no border is filled around them.
    bands_.push_back(Converter::Adopt(gst_video_converter_new(
        &in, &out,
        gst_structure_new("config", GST_VIDEO_CONVERTER_OPT_THREADS, G_TYPE_UINT, 1u, GST_VIDEO_CONVERTER_OPT_SRC_Y,
                          G_TYPE_INT, y, GST_VIDEO_CONVERTER_OPT_SRC_HEIGHT, G_TYPE_INT, rows,
                          GST_VIDEO_CONVERTER_OPT_DEST_Y, G_TYPE_INT, y, GST_VIDEO_CONVERTER_OPT_DEST_HEIGHT, G_TYPE_INT,
                          rows, GST_VIDEO_CONVERTER_OPT_FILL_BORDER, G_TYPE_BOOLEAN, FALSE, nullptr))));
    if (!bands_.back()) {
      bands_.clear();
      return false;
    }
  }
  return true;
}

GstVideoFrame DibRows::BandFrame(const GstVideoFrame& whole, std::size_t i, const GstVideoInfo& info) const {
  GstVideoFrame band = whole;
  band.info = info;
  // The mapped frame's own strides, which may differ from the format's defaults.
  for (guint p = 0; p < GST_VIDEO_INFO_N_PLANES(&info); ++p) {
    band.info.stride[p] = whole.info.stride[p];
    band.data[p] = static_cast<guint8*>(whole.data[p]) +
                   static_cast<gssize>(PlaneRows(whole.info, p, bandTop_[i])) * whole.info.stride[p];
  }
  return band;
}

bool DibRows::Write(const GstVideoFrame* source, std::uint8_t* rows) {
  const GstVideoInfo& in = source->info;
  const GstVideoInfo out = DibInfo(in);
  const gsize imageBytes = static_cast<gsize>(GST_VIDEO_INFO_WIDTH(&in)) * 4 * static_cast<gsize>(GST_VIDEO_INFO_HEIGHT(&in));
  // The caller's memory, borrowed for the conversion.
  gst::Buffer target = gst::Buffer::Adopt(
      gst_buffer_new_wrapped_full(static_cast<GstMemoryFlags>(0), rows, imageBytes, 0, imageBytes, nullptr, nullptr));
  gst::VideoFrameMapping dib(out, target.get(), GST_MAP_WRITE);
  if (!dib) return false;

  std::lock_guard guard(lock_);
  if (!Prepare(in, out)) return false;
  auto* input = const_cast<GstVideoFrame*>(source);  // the converter only reads it
  if (!bandTop_.empty()) {
    parallel::RunBatch(static_cast<int>(bands_.size()), [&](int i) {
      const auto band = static_cast<std::size_t>(i);
      GstVideoFrame in = BandFrame(*input, band, bandInput_[band]);
      GstVideoFrame out = BandFrame(*dib.get(), band, bandOutput_[band]);
      gst_video_converter_frame(bands_[band].get(), &in, &out);
    });
    return true;
  }
  // A single converter runs on this thread.
  parallel::RunBatch(static_cast<int>(bands_.size()), [&](int i) {
    gst_video_converter_frame(bands_[static_cast<std::size_t>(i)].get(), input, dib.get());
  });
  return true;
}

}  // namespace tessoma::dshow
