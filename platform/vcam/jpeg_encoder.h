// Compresses the test picture's I420 frames into JPEG, as a webcam's MJPEG mode delivers
// them. Works on the planes directly, so a frame costs no colour conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/vcam/pattern.h"

namespace tessoma::vcam {

class JpegEncoder {
 public:
  JpegEncoder();
  ~JpegEncoder();
  JpegEncoder(const JpegEncoder&) = delete;
  JpegEncoder& operator=(const JpegEncoder&) = delete;

  // Largest JPEG a frame of this size can become.
  static size_t max_size(int width, int height);

  // Writes frame planes (Y, U, V of an I420 picture in JPEG's full range) into out, which
  // holds `capacity` bytes, at least max_size. Answers the bytes written, 0 on failure.
  size_t encode(const PlaneRef* planes, int width, int height, uint8_t* out, size_t capacity);

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

}  // namespace tessoma::vcam
