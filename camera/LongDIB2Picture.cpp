// clsCamera::LongDIB2Picture and its private steps: a packed DIB held in 32-bit words
// becomes a DIB section, and the DIB section a picture object that owns it.
#include <algorithm>
#include <cstring>

#include "camera/clsCamera.h"
#include "platform/gdi.h"
#include "platform/ole.h"
#include "platform/parallel/batch.h"

namespace tessoma {

namespace {
constexpr std::size_t kHeaderBytes = sizeof(BITMAPINFOHEADER);

// 32-bit signed steps that raise the overflow error instead of wrapping.
std::int32_t CheckedAdd(std::int32_t a, std::int32_t b) {
  std::int32_t sum;
  if (__builtin_add_overflow(a, b, &sum)) Raise(err::kOverflow);
  return sum;
}
std::int32_t CheckedMul(std::int32_t a, std::int32_t b) {
  std::int32_t product;
  if (__builtin_mul_overflow(a, b, &product)) Raise(err::kOverflow);
  return product;
}

// Bytes of the color table CreateDIBSection reads after the header.
std::size_t ColorTableBytes(const BITMAPINFOHEADER& h, std::uint32_t usage) {
  if (h.biCompression == BI_BITFIELDS && h.biSize == kHeaderBytes) return 3 * sizeof(std::uint32_t);
  std::size_t entries = h.biClrUsed;
  if (entries == 0 && h.biBitCount <= 8) entries = std::size_t{1} << h.biBitCount;
  return entries * (usage == DIB_PAL_COLORS ? sizeof(std::uint16_t) : sizeof(RGBQUAD));
}
}  // namespace

std::uint32_t clsCamera::LongDIBToHBitmap(std::span<const std::int32_t> LongDIB, UniqueMalloc<std::uint8_t>* block) {
  hMemDC = CreateCompatibleDC(0);
  if (hMemDC == 0) return 0;

  // The header must lie inside the array: nothing is read past its end.
  if (LongDIB.size() * sizeof(std::int32_t) < kHeaderBytes) Raise(err::kSubscriptOutOfRange);
  BITMAPINFOHEADER header;
  std::memcpy(&header, LongDIB.data(), kHeaderBytes);

  const std::int32_t size = static_cast<std::int32_t>(header.biSize);
  const std::int32_t clrUsed = static_cast<std::int32_t>(header.biClrUsed);
  std::int32_t pixelIndex = CheckedAdd(size / 4, clrUsed);
  // A bit-fields frame's three masks follow a plain header; its pixels come after them.
  if (header.biCompression == BI_BITFIELDS && header.biSize == kHeaderBytes) pixelIndex = CheckedAdd(pixelIndex, 3);

  const std::uint32_t usage = clrUsed != 0 ? DIB_PAL_COLORS : DIB_RGB_COLORS;

  std::int32_t imageSize = 0;
  if (header.biCompression == BI_RGB || header.biCompression == BI_BITFIELDS) {
    const std::int32_t rowBits = CheckedAdd(CheckedMul(header.biBitCount, header.biWidth), 31);
    const std::int32_t rowSize = (rowBits & ~31) / 8;
    if (header.biHeight == INT32_MIN) Raise(err::kOverflow);
    const std::int32_t rows = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    imageSize = CheckedMul(rows, rowSize);
  } else {
    imageSize = static_cast<std::int32_t>(header.biSizeImage);
  }

  // The color table CreateDIBSection reads must lie inside the array too.
  const std::size_t arrayBytes = LongDIB.size() * sizeof(std::int32_t);
  const std::size_t headerBytes = std::max<std::size_t>(header.biSize, kHeaderBytes);
  if (headerBytes > arrayBytes || ColorTableBytes(header, usage) > arrayBytes - headerBytes)
    Raise(err::kSubscriptOutOfRange);

  void* bits = nullptr;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(LongDIB.data());
  // The array's own memory becomes the section's when the pixels the copy below would take
  // lie inside it. The section's rows are then exactly those bytes (for these compressions
  // its size is imageSize, by the same rule); the words after them stay the block's, unseen.
  // Any other array is copied below, with its checks.
  if (block && *block && block->get() == reinterpret_cast<const std::uint8_t*>(LongDIB.data()) && pixelIndex >= 0 &&
      static_cast<std::size_t>(pixelIndex) < LongDIB.size() &&
      (header.biCompression == BI_RGB || header.biCompression == BI_BITFIELDS) && imageSize >= 0 &&
      static_cast<std::size_t>(imageSize) <= (LongDIB.size() - static_cast<std::size_t>(pixelIndex)) * sizeof(std::int32_t)) {
    HBITMAP adopted = CreateDIBSectionFromBlock(hMemDC, info, usage, block, arrayBytes,
                                                static_cast<std::size_t>(pixelIndex) * sizeof(std::int32_t), &bits);
    if (adopted != 0) {
      hOldBitmap = SelectObject(hMemDC, adopted);
      return adopted;
    }
  }
  HBITMAP section = CreateDIBSection(hMemDC, info, usage, &bits, 0, 0);
  if (section == 0) return 0;
  try {
    GdiFlush();
    if (pixelIndex < 0 || static_cast<std::size_t>(pixelIndex) >= LongDIB.size()) Raise(err::kSubscriptOutOfRange);
    DIBSECTION ds{};
    const std::size_t available = (LongDIB.size() - static_cast<std::size_t>(pixelIndex)) * sizeof(std::int32_t);
    const std::size_t sectionBytes =
        GetObject(section, sizeof ds, &ds) == sizeof ds ? ds.dsBmih.biSizeImage : std::size_t{0};
    if (imageSize < 0 || static_cast<std::size_t>(imageSize) > available ||
        static_cast<std::size_t>(imageSize) > sectionBytes)
      Raise(err::kSubscriptOutOfRange);
    // A frame's copy is bound by memory, so it runs in parts on the shared workers.
    parallel::CopyFrame(bits, LongDIB.data() + pixelIndex, static_cast<std::size_t>(imageSize));
  } catch (...) {
    DeleteObject(section);
    throw;
  }
  hOldBitmap = SelectObject(hMemDC, section);
  return section;
}

ComPtr<IUnknown> clsCamera::HBitmapToPicture(std::uint32_t hBmp, std::uint32_t hPal) {
  PICTDESC desc{};
  desc.cbSizeofstruct = 16;
  desc.picType = PICTYPE_BITMAP;
  desc.bmp.hbitmap = hBmp;
  desc.bmp.hpal = hPal;
  ComPtr<IDispatch> picture;
  if (OleCreatePictureIndirect(&desc, IID_IDispatch, 1, picture.put_void()) != S_OK) return nullptr;
  HRESULT hr = S_OK;
  ComPtr<IUnknown> disp = picture.As<IPictureDisp>(&hr);
  return disp;
}

ComPtr<IUnknown> clsCamera::LongDIB2Picture(std::span<const std::int32_t> LongDIB) {
  // The caller keeps its array, so the section gets a copy.
  return PictureOfLongDIB(LongDIB, nullptr);
}

ComPtr<IUnknown> clsCamera::PictureOfLongDIB(std::span<const std::int32_t> LongDIB, UniqueMalloc<std::uint8_t>* block) {
  ComPtr<IUnknown> picture;
  // The device context, and a section no picture took, are released on every path.
  auto releaseContext = [this] {
    if (hMemDC != 0) DeleteDC(hMemDC);
    hMemDC = 0;
  };
  try {
    HBITMAP section = LongDIBToHBitmap(LongDIB, block);
    if (section != 0) {
      picture = HBitmapToPicture(section, 0);
      SelectObject(hMemDC, hOldBitmap);
      hOldBitmap = 0;
      if (!picture) DeleteObject(section);
    }
  } catch (...) {
    hOldBitmap = 0;
    releaseContext();
    throw;
  }
  releaseContext();
  return picture;
}

}  // namespace tessoma
