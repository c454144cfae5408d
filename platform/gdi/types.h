// GDI's handles, constants and bitmap structures, laid out as the platform lays them out.
// Plain data; any thread.
#pragma once
#include <cstdint>

namespace tessoma {

// Handles are 32-bit values from the GDI handle table; 0 is never a valid handle.
using HGDIOBJ = std::uint32_t;
using HDC = std::uint32_t;
using HBITMAP = std::uint32_t;
using HPALETTE = std::uint32_t;
using HANDLE32 = std::uint32_t;  // a file-mapping handle; only 0 is accepted
using BOOL = std::int32_t;       // 1 true, 0 false

// biCompression
inline constexpr std::uint32_t BI_RGB = 0;
inline constexpr std::uint32_t BI_RLE8 = 1;
inline constexpr std::uint32_t BI_RLE4 = 2;
inline constexpr std::uint32_t BI_BITFIELDS = 3;
inline constexpr std::uint32_t BI_JPEG = 4;
inline constexpr std::uint32_t BI_PNG = 5;

// Color usage of CreateDIBSection: the color table holds RGBQUADs, or 16-bit indexes into
// the device context's logical palette.
inline constexpr std::uint32_t DIB_RGB_COLORS = 0;
inline constexpr std::uint32_t DIB_PAL_COLORS = 1;

// GetObjectType / GetCurrentObject
inline constexpr std::uint32_t OBJ_BITMAP = 7;
inline constexpr std::uint32_t OBJ_MEMDC = 10;

struct BITMAPINFOHEADER {
  std::uint32_t biSize;
  std::int32_t biWidth;
  std::int32_t biHeight;  // negative: rows run top-down
  std::uint16_t biPlanes;
  std::uint16_t biBitCount;
  std::uint32_t biCompression;
  std::uint32_t biSizeImage;
  std::int32_t biXPelsPerMeter;
  std::int32_t biYPelsPerMeter;
  std::uint32_t biClrUsed;
  std::uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  std::uint8_t rgbBlue;
  std::uint8_t rgbGreen;
  std::uint8_t rgbRed;
  std::uint8_t rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

// The header followed by its color table (or, for BI_BITFIELDS, its three masks); the
// table runs past the declared single entry.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
static_assert(sizeof(BITMAPINFO) == 44);

struct BITMAP {
  std::int32_t bmType;  // always 0
  std::int32_t bmWidth;
  std::int32_t bmHeight;      // positive, whatever the row order
  std::int32_t bmWidthBytes;  // bytes of one row, DWORD-aligned for DIB sections
  std::uint16_t bmPlanes;
  std::uint16_t bmBitsPixel;
  void* bmBits;  // the pixels of a DIB section; null for other bitmaps
};

struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;  // biHeight keeps its sign; biSizeImage is the real size
  std::uint32_t dsBitfields[3];
  HANDLE32 dshSection;
  std::uint32_t dsOffset;
};

}  // namespace tessoma
