// libFuzzer target: any bytes, read as a Long DIB, through clsCamera::LongDIB2Picture. Overflow
// (6) and subscript (9) errors are expected outcomes; anything else that escapes, a handle left
// in the GDI table, or a device context left in the camera object is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "camera/clsCamera.h"
#include "platform/gdi.h"
#include "platform/ole.h"
#include "tests/support/clsCameraTestAccess.h"

namespace {

using namespace tessoma;

// Reading back every pixel of a huge section would turn the run into a memory benchmark.
constexpr std::int64_t kMaxPixelsToRead = 1 << 16;

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "longdib_fuzzer: %s\n", what);
  std::abort();
}

// Making a camera object builds a graph, so there is one for the whole process.
clsCamera& Camera() {
  static clsCamera* camera = [] {
    RegisterDShowClasses();
    return new clsCamera;
  }();
  return *camera;
}

// A picture must be a bitmap of the header's size whose pixels can all be read.
void CheckPicture(const ComPtr<IUnknown>& picture, const BITMAPINFOHEADER& header) {
  ComPtr<IPicture> pic;
  OLE_HANDLE handle = 0;
  if (FAILED(picture->QueryInterface(IID_IPicture, pic.put_void())) || FAILED(pic->get_Handle(&handle)))
    Finding("the picture has no bitmap handle");
  BITMAP bm{};
  if (GetObject(handle, sizeof bm, &bm) != static_cast<std::int32_t>(sizeof bm)) Finding("the picture's bitmap is gone");
  const std::int64_t rows = header.biHeight < 0 ? -static_cast<std::int64_t>(header.biHeight) : header.biHeight;
  if (bm.bmWidth != header.biWidth || bm.bmHeight != rows || bm.bmBitsPixel != header.biBitCount)
    Finding("the bitmap's format differs from the header");
  if (static_cast<std::int64_t>(bm.bmWidth) * bm.bmHeight <= kMaxPixelsToRead) {
    PictureImage image;
    if (!GetPictureImage(picture.get(), &image)) Finding("the picture's pixels cannot be read");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)Camera();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The words of a Long DIB; a ragged tail is padded with zero bytes.
  std::vector<std::int32_t> dib((size + 3) / 4, 0);
  if (size != 0) std::memcpy(dib.data(), data, size);

  clsCamera& camera = Camera();
  const std::size_t handlesBefore = GdiHandleCountForTesting();
  try {
    ComPtr<IUnknown> picture = camera.LongDIB2Picture(dib);
    if (picture) {
      BITMAPINFOHEADER header;
      std::memcpy(&header, dib.data(), sizeof header);  // a picture implies a whole header
      if (GdiHandleCountForTesting() != handlesBefore + 1) Finding("a picture holds other than its one bitmap");
      CheckPicture(picture, header);
    }
  } catch (const RaisedError& e) {
    if (e.Number() != err::kOverflow && e.Number() != err::kSubscriptOutOfRange) Finding("an unexpected error number");
  }
  if (clsCameraTestAccess::MemDC(camera) != 0 || clsCameraTestAccess::OldBitmap(camera) != 0)
    Finding("hMemDC or hOldBitmap is set after the conversion");
  if (GdiHandleCountForTesting() != handlesBefore) Finding("GDI handles leaked");
  return 0;
}
