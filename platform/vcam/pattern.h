// Moving test picture. Everything costly is drawn once per caps; a frame is then only
// row copies: the background scrolls diagonally and a textured block wanders over it.
#pragma once

#include <cstdint>
#include <vector>

namespace tessoma::vcam {

enum class PixelLayout { YUY2, I420, BGRx };

struct PlaneRef {
  uint8_t* data;
  int stride;
};

class Pattern {
 public:
  // kr/kb are the luma weights of the colour matrix the caps declare (ignored for BGRx);
  // YUV is limited range unless full_range (as JPEG has it). Width and height must be even.
  void configure(PixelLayout layout, int width, int height, double kr, double kb,
                 bool full_range = false);

  // Draws frame n. `planes` holds one entry per plane of the layout.
  void render(uint64_t n, const PlaneRef* planes) const;

  // Scales a drawn frame's light by gain (0..1), as a sensor still settling its exposure
  // does: luma and RGB toward black, chroma toward grey.
  void dim(const PlaneRef* planes, double gain) const;

  int plane_count() const { return static_cast<int>(planes_.size()); }

 private:
  struct Plane {
    int bytes_per_2px;  // bytes covering two horizontal pixels
    int y_div;          // vertical subsampling
    std::vector<uint8_t> base;   // width x height picture, rows packed
    std::vector<uint8_t> block;  // block_ x block_ picture, rows packed
  };

  PixelLayout layout_ = PixelLayout::YUY2;
  bool full_range_ = false;
  int width_ = 0;
  int height_ = 0;
  int block_ = 0;
  std::vector<Plane> planes_;
};

}  // namespace tessoma::vcam
