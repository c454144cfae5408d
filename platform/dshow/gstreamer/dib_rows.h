// DibRows: frames of any raw format written as a DIB's bottom-up BGRx rows, with
// videoconvert's own conversion and its defaults. A large progressive frame is cut into
// bands converted at once on the shared workers, each by a one-thread converter of its own,
// when its rows convert one by one (no vertical chroma subsampling: each band a part of the
// whole frame) or when it is planar 4:2:0 (I420, YV12: each band converted as a frame of its
// own, see FramesOfTheirOwn); other frames take one pass. Either way the pixels are the ones
// one videoconvert pass over the whole frame gives.
#pragma once
#include <gst/video/video.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/handle/handle.h"

namespace tessoma::dshow {

class DibRows final {
 public:
  // rows: width * 4 * height bytes. False when no converter takes the format.
  bool Write(const GstVideoFrame* source, std::uint8_t* rows);

 private:
  struct ConverterTraits : PointerTraits<GstVideoConverter> {
    static void Close(GstVideoConverter* c) { gst_video_converter_free(c); }
  };
  using Converter = Handle<ConverterTraits>;

  bool Prepare(const GstVideoInfo& in, const GstVideoInfo& out);
  // Band i of the frame as a frame of its own: its rows' planes, and its height.
  GstVideoFrame BandFrame(const GstVideoFrame& whole, std::size_t i, const GstVideoInfo& info) const;

  std::mutex lock_;
  GstVideoInfo input_{};
  int parts_ = 0;  // the workers the bands were cut for
  std::vector<Converter> bands_;  // one per band; a single one when not banded
  // Set when each band is a frame of its own: where its rows start, and the frame it is.
  std::vector<int> bandTop_;
  std::vector<GstVideoInfo> bandInput_, bandOutput_;
};

}  // namespace tessoma::dshow
