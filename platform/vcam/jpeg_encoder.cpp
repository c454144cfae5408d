#include "platform/vcam/jpeg_encoder.h"

#include <turbojpeg.h>

#include "platform/gdiplus/turbojpeg_handle.h"

namespace tessoma::vcam {

namespace {
// What webcams typically send: visibly clean, a few hundred kilobytes at 1080p.
constexpr int kQuality = 85;
}  // namespace

struct JpegEncoder::Handle {
  gdiplus::TjHandle tj = gdiplus::TjHandle::Adopt(tjInitCompress());
};

JpegEncoder::JpegEncoder() : handle_(std::make_unique<Handle>()) {}
JpegEncoder::~JpegEncoder() = default;

size_t JpegEncoder::max_size(int width, int height) {
  return size_t(tjBufSize(width, height, TJSAMP_420));
}

size_t JpegEncoder::encode(const PlaneRef* planes, int width, int height, uint8_t* out,
                           size_t capacity) {
  if (!handle_->tj || capacity < max_size(width, height)) return 0;
  const unsigned char* src[3] = {planes[0].data, planes[1].data, planes[2].data};
  int strides[3] = {planes[0].stride, planes[1].stride, planes[2].stride};
  unsigned char* dst = out;
  unsigned long size = capacity;
  // The buffer is the caller's (a frame of the source's ring): never reallocated.
  if (tjCompressFromYUVPlanes(handle_->tj.get(), src, width, strides, height, TJSAMP_420, &dst, &size,
                              kQuality, TJFLAG_NOREALLOC | TJFLAG_FASTDCT) != 0)
    return 0;
  return size;
}

}  // namespace tessoma::vcam
