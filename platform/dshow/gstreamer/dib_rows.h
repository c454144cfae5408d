// DibRows: frames of any raw format written as a DIB's bottom-up BGRx rows, with
// videoconvert's own conversion and its defaults. A large frame whose rows convert one by
// one (no vertical chroma subsampling, progressive) is cut into bands converted at once on
// the shared workers, each by a one-thread converter of its own; other frames take one
// pass. Either way the pixels are the ones videoconvert gives.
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

  std::mutex lock_;
  GstVideoInfo input_{};
  int parts_ = 0;  // the workers the bands were cut for
  std::vector<Converter> bands_;  // one per band; a single one when not banded
};

}  // namespace tessoma::dshow
