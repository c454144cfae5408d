/*
 * Draws a moving test picture by preparing its parts once and copying them for each frame.
 * configure paints a background and a smaller block through the draw template, which converts the
 * colours and packs them in the wanted layout. render builds frame n from n alone, by rotated row
 * copies of the background with the block laid on top, and dim then darkens that frame in place.
 * configure has to run first, since render takes remainders by the width and height it stores.
 */
#include "platform/vcam/pattern.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tessoma::vcam {
namespace {

struct Rgb {
  float r, g, b;  // 0..1
};

// Periodic 0..1..0 ramp with period 1: keeps the scrolled picture free of seams.
float tri(float t) { return 1.0f - std::fabs(2.0f * (t - std::floor(t)) - 1.0f); }

constexpr Rgb kBars[8] = {{1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0},
                          {1, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0.1f, 0.1f, 0.1f}};

// Background: colour bars over three gradients and fine diagonal stripes, periodic in
// both directions over the frame size so it can wrap while scrolling.
Rgb background(int x, int y, int w, int h) {
  const float fx = float(x) / float(w), fy = float(y) / float(h);
  const Rgb bar = kBars[x * 8 / w];
  // Repeats every 8 pixels along x + y, so the stripes meet at the wrap when width and height are
  // multiples of 8, as the sizes in kFrameSizes are.
  const float stripe = 0.12f * tri(float(x + y) / 8.0f);
  // The weights 0.5, 0.38 and 0.12 add up to 1, which keeps the sum in range. Whole multiples of
  // fx and fy inside tri keep the gradients periodic over the frame.
  return {0.5f * tri(fx) + 0.38f * bar.r + stripe, 0.5f * tri(fy) + 0.38f * bar.g + stripe,
          0.5f * tri(2 * fx + 3 * fy) + 0.38f * bar.b + stripe};
}

// Block: a shaded checkerboard, so it stands out from the background at any position.
Rgb block(int x, int y, int size) {
  const float fx = float(x) / float(size), fy = float(y) / float(size);
  // The floor of 2 keeps the divisor below from being 0 for a block under 8 pixels.
  const int cell = std::max(size / 8, 2);
  if (((x / cell) + (y / cell)) & 1) return {0.92f, 0.9f - 0.4f * fx, 0.3f + 0.6f * fy};
  return {0.1f + 0.4f * fy, 0.08f, 0.25f + 0.5f * fx};
}

uint8_t to_byte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

struct Yuv {
  uint8_t y, u, v;
};

struct Matrix {
  float kr, kb;
  bool full;  // JPEG's full range; else limited, as the caps default to for YUV
  // Luma comes out as 0..1 and the colour differences as -0.5..0.5 before scaling. White in
  // limited range gives 16 + 219 = 235. Pure blue in full range gives 128 + 127.5 + 0.5 = 256,
  // which would wrap to 0 in a byte without the clamp.
  Yuv operator()(Rgb c) const {
    c = {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f)};
    const float ey = kr * c.r + (1 - kr - kb) * c.g + kb * c.b;
    const float cb = (c.b - ey) / (2 * (1 - kb)), cr = (c.r - ey) / (2 * (1 - kr));
    const float y0 = full ? 0 : 16, ys = full ? 255 : 219, cs = full ? 255 : 224;
    return {uint8_t(y0 + ys * ey + 0.5f), uint8_t(std::clamp(128 + cs * cb + 0.5f, 0.0f, 255.0f)),
            uint8_t(std::clamp(128 + cs * cr + 0.5f, 0.0f, 255.0f))};
  }
};

// Draws w x h pixels of `paint` into planes laid out for `layout`, rows packed.
template <class Paint>
void draw(PixelLayout layout, int w, int h, Matrix m, Paint paint,
          std::vector<std::vector<uint8_t>*> out) {
  switch (layout) {
    case PixelLayout::BGRx: {
      auto& p = *out[0];
      p.resize(size_t(w) * h * 4);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const Rgb c = paint(x, y);
          uint8_t* px = &p[(size_t(y) * w + x) * 4];
          px[0] = to_byte(c.b), px[1] = to_byte(c.g), px[2] = to_byte(c.r), px[3] = 0xff;
        }
      break;
    }
    case PixelLayout::YUY2: {
      auto& p = *out[0];
      p.resize(size_t(w) * h * 2);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; x += 2) {
          // Two pixels share one U and one V, each the rounded mean of the pair, stored as Y U Y
          // V.
          const Yuv a = m(paint(x, y)), b = m(paint(x + 1, y));
          uint8_t* px = &p[(size_t(y) * w + x) * 2];
          px[0] = a.y, px[1] = uint8_t((a.u + b.u + 1) / 2), px[2] = b.y,
          px[3] = uint8_t((a.v + b.v + 1) / 2);
        }
      break;
    }
    case PixelLayout::I420: {
      auto &py = *out[0], &pu = *out[1], &pv = *out[2];
      py.resize(size_t(w) * h);
      pu.resize(size_t(w / 2) * (h / 2));
      pv.resize(pu.size());
      for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2) {
          // Each step fills a 2x2 cell with four luma samples and one of each chroma, so an odd
          // height would write luma past the plane's end.
          const Yuv q[4] = {m(paint(x, y)), m(paint(x + 1, y)), m(paint(x, y + 1)),
                            m(paint(x + 1, y + 1))};
          py[size_t(y) * w + x] = q[0].y, py[size_t(y) * w + x + 1] = q[1].y;
          py[size_t(y + 1) * w + x] = q[2].y, py[size_t(y + 1) * w + x + 1] = q[3].y;
          const size_t c = size_t(y / 2) * (w / 2) + x / 2;
          pu[c] = uint8_t((q[0].u + q[1].u + q[2].u + q[3].u + 2) / 4);
          pv[c] = uint8_t((q[0].v + q[1].v + q[2].v + q[3].v + 2) / 4);
        }
      break;
    }
  }
}

// Cuts the fraction, then clears the lowest bit: 331.5 becomes 330. Block sizes and positions go
// through this so that they fall on whole chroma samples.
int even(double v) { return int(v) & ~1; }

// The block's path repeats every five seconds at 30 fps.
constexpr double kFramesPerBlockLap = 150;

}  // namespace

void Pattern::configure(PixelLayout layout, int width, int height, double kr, double kb,
                        bool full_range) {
  layout_ = layout;
  full_range_ = full_range;
  width_ = width;
  height_ = height;
  block_ = std::max(even(height / 4.0), 2);
  switch (layout) {
    case PixelLayout::YUY2: planes_ = {{4, 1, {}, {}}}; break;
    case PixelLayout::BGRx: planes_ = {{8, 1, {}, {}}}; break;
    case PixelLayout::I420: planes_ = {{2, 1, {}, {}}, {1, 2, {}, {}}, {1, 2, {}, {}}}; break;
  }
  const Matrix m{float(kr), float(kb), full_range};
  std::vector<std::vector<uint8_t>*> base, blk;
  // These pointers reach into planes_, which must not be resized until both draws are done.
  for (Plane& p : planes_) base.push_back(&p.base), blk.push_back(&p.block);
  draw(layout, width, height, m, [&](int x, int y) { return background(x, y, width, height); },
       base);
  draw(layout, block_, block_, m, [&](int x, int y) { return block(x, y, block_); }, blk);
}

void Pattern::render(uint64_t n, const PlaneRef* out) const {
  // Per frame: 4 px right, 2 rows down; both even so chroma stays aligned.
  const int shift = int((n * 4) % uint64_t(width_));
  const int down = int((n * 2) % uint64_t(height_));
  const double t = double(n) * 2.0 * M_PI / kFramesPerBlockLap;
  // The sine is mapped to 0..1, so the block's left edge runs from 0 to width_ - block_ and the
  // block stays inside the frame. For 640x480 the block is 120 wide and frame 0 puts it at 520 *
  // 0.5 = 260.
  const int bx = even((width_ - block_) * (0.5 + 0.5 * std::sin(t)));
  const int by = even((height_ - block_) * (0.5 + 0.5 * std::sin(t * 1.37 + 1.0)));

  for (size_t i = 0; i < planes_.size(); ++i) {
    const Plane& p = planes_[i];
    const PlaneRef& dst = out[i];
    const int rows = height_ / p.y_div;
    const size_t row_bytes = size_t(width_ / 2) * p.bytes_per_2px;
    // Bytes that wrap from the right end of a row to its left. A shift of 4 pixels in YUY2 makes 2
    // * 4 = 8 bytes.
    const size_t cut = size_t(shift / 2) * p.bytes_per_2px;
    const int first = down / p.y_div;
    for (int r = 0; r < rows; ++r) {
      // Output row r shows base row r + first, starting again at the top once the rows run out.
      const uint8_t* src = p.base.data() + size_t((r + first) % rows) * row_bytes;
      uint8_t* d = dst.data + size_t(r) * dst.stride;
      std::memcpy(d, src + row_bytes - cut, cut);
      std::memcpy(d + cut, src, row_bytes - cut);
    }
    const int block_rows = block_ / p.y_div;
    const size_t block_bytes = size_t(block_ / 2) * p.bytes_per_2px;
    // Comes after the background copy, which would otherwise cover the block. bx and by are even,
    // so both halvings are exact in the chroma planes.
    uint8_t* origin = dst.data + size_t(by / p.y_div) * dst.stride + size_t(bx / 2) * p.bytes_per_2px;
    for (int r = 0; r < block_rows; ++r)
      std::memcpy(origin + size_t(r) * dst.stride, p.block.data() + size_t(r) * block_bytes,
                  block_bytes);
  }
}

}  // namespace tessoma::vcam

namespace tessoma::vcam {

// Works on what render has just drawn, using the layout of the last configure. A second call on
// the same frame would darken it again.
void Pattern::dim(const PlaneRef* out, double gain) const {
  gain = std::clamp(gain, 0.0, 1.0);
  // One table per kind of sample, applied in place.
  uint8_t light[256], chroma[256];
  const int black = layout_ == PixelLayout::BGRx || full_range_ ? 0 : 16;
  for (int v = 0; v < 256; ++v) {
    // Scales the distance from black, not the value itself: in limited range at gain 0.5, 235
    // becomes 16 + 110 = 126.
    light[v] = uint8_t(black + std::lround(std::max(v - black, 0) * gain));
    // Scales around 128, the value of no colour: at gain 0.5, 240 becomes 184 and 16 becomes 72.
    chroma[v] = uint8_t(128 + std::lround((v - 128) * gain));
  }
  for (size_t i = 0; i < planes_.size(); ++i) {
    const int rows = height_ / planes_[i].y_div;
    const size_t row_bytes = size_t(width_ / 2) * planes_[i].bytes_per_2px;
    for (int r = 0; r < rows; ++r) {
      uint8_t* d = out[i].data + size_t(r) * out[i].stride;
      switch (layout_) {
        case PixelLayout::BGRx:
          // The fourth byte of each pixel is left at the 0xff that draw gave it.
          for (size_t b = 0; b < row_bytes; b += 4) d[b] = light[d[b]], d[b + 1] = light[d[b + 1]], d[b + 2] = light[d[b + 2]];
          break;
        case PixelLayout::YUY2:
          for (size_t b = 0; b < row_bytes; b += 2) d[b] = light[d[b]], d[b + 1] = chroma[d[b + 1]];
          break;
        case PixelLayout::I420: {
          const uint8_t* table = i == 0 ? light : chroma;
          for (size_t b = 0; b < row_bytes; ++b) d[b] = table[d[b]];
          break;
        }
      }
    }
  }
}

}  // namespace tessoma::vcam
