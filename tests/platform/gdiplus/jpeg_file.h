// Reads a JPEG file back for tests: its pixels through TurboJPEG, its markers, and the
// quality ImageMagick estimates. Test thread only.
#pragma once
#include <turbojpeg.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tessoma::testing {

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct DecodedJpeg {
  bool ok = false;
  int width = 0, height = 0, subsampling = -1;
  std::vector<std::uint8_t> rgb;
  std::uint32_t At(int x, int y) const {
    const std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }
};

inline DecodedJpeg DecodeJpeg(const std::vector<std::uint8_t>& file) {
  DecodedJpeg d;
  tjhandle tj = tjInitDecompress();
  int colorspace = 0;
  if (tjDecompressHeader3(tj, file.data(), file.size(), &d.width, &d.height, &d.subsampling, &colorspace) == 0) {
    d.rgb.resize(static_cast<std::size_t>(d.width) * d.height * 3);
    d.ok = tjDecompress2(tj, file.data(), file.size(), d.rgb.data(), d.width, 0, d.height, TJPF_RGB, 0) == 0;
  }
  tjDestroy(tj);
  return d;
}

// The markers before the scan data, in order (0xC0 SOF0, 0xE0 APP0, ...); empty when the
// file does not start as a JPEG.
inline std::vector<std::uint8_t> JpegMarkers(const std::vector<std::uint8_t>& b) {
  std::vector<std::uint8_t> markers;
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return markers;
  std::size_t pos = 2;
  while (pos + 4 <= b.size() && b[pos] == 0xFF) {
    std::uint8_t m = b[pos + 1];
    markers.push_back(m);
    if (m == 0xDA) break;
    pos += 2 + ((std::size_t{b[pos + 2]} << 8) | b[pos + 3]);
  }
  return markers;
}

inline bool HaveIdentify() { return std::system("command -v identify >/dev/null 2>&1") == 0; }

// ImageMagick's estimate of the quality; -1 when it cannot tell.
inline int IdentifyQuality(const std::string& path) {
  std::string cmd = "identify -format %Q '" + path + "' 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  int q = -1;
  if (std::fscanf(p, "%d", &q) != 1) q = -1;
  ::pclose(p);
  return q;
}

}  // namespace tessoma::testing
