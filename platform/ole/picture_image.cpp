/*
 * Copies a bitmap picture object's pixels into a plain vector by asking it for IPicture, checking
 * its type, turning its handle into a surface and converting that row by row; out is written only
 * after every check has passed, so a false result leaves it as it was.
 */
#include "platform/ole/picture_image.h"

#include <new>

#include "platform/com/comptr.h"
#include "platform/gdi.h"
#include "platform/gdi/dib_access.h"
#include "platform/ole/picture.h"

namespace tessoma {

bool GetPictureImage(IUnknown* picture, PictureImage* out) {
  if (!picture || !out) return false;
  ComPtr<IPicture> pic;
  if (FAILED(picture->QueryInterface(IID_IPicture, pic.put_void()))) return false;
  std::int16_t type = 0;
  OLE_HANDLE handle = 0;
  if (FAILED(pic->get_Type(&type)) || type != PICTYPE_BITMAP || FAILED(pic->get_Handle(&handle))) return false;
  auto surface = gdi::GetBitmapSurface(handle);
  if (!surface) return false;

  const auto w = static_cast<std::size_t>(surface->Width());
  const auto h = static_cast<std::size_t>(surface->Height());
  // A 1-bit bitmap within GDI's limit can still need 32 times its memory here.
  if (w * h > kMaxDibSectionBytes / sizeof(std::uint32_t)) return false;
  std::vector<std::uint32_t> pixels;
  try {
    pixels.resize(w * h);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Rows lie one after another without padding: with w = 4, row 2 fills pixels 8 to 11.
  for (std::size_t y = 0; y < h; ++y) surface->ConvertRow(static_cast<std::int32_t>(y), pixels.data() + y * w);
  out->width = surface->Width();
  out->height = surface->Height();
  out->pixels = std::move(pixels);
  return true;
}

}  // namespace tessoma
