// The platform's OLE pictures: StdPicture objects over GDI bitmaps, and their pixels for
// display. Any thread; one picture is used on one thread at a time. Also the property pages
// objects name (user-interface thread; the frame that shows them is the UI service's).
#pragma once
#include "platform/com/unknown.h"
#include "platform/ole/picture.h"
#include "platform/ole/picture_image.h"
#include "platform/ole/specify_property_pages.h"
#include "platform/ole/property_page.h"

namespace tessoma {

// Makes a picture of type bitmap over desc->bmp.hbitmap and returns it as riid in *ppvObj.
// With fOwn non-zero the picture deletes the bitmap when its last reference goes; the
// bitmap may still be selected into a memory device context then, and is deleted once it
// leaves it. On failure nothing is made and the bitmap stays the caller's:
//   E_POINTER     ppvObj is null
//   E_INVALIDARG  desc is null, its size is not 16, hbitmap names no bitmap, or hpal is
//                 not 0 (this GDI has no palette objects)
//   E_NOTIMPL     a metafile, icon, enhanced metafile or empty picture
//   E_NOINTERFACE riid is none of IUnknown, IDispatch, IPictureDisp, IPicture
[[nodiscard]] HRESULT OleCreatePictureIndirect(const PICTDESC* desc, const IID& riid, BOOL fOwn, void** ppvObj);

// Picture sizes are given at the screen's 96 pixels per inch.
[[nodiscard]] constexpr std::int32_t PixelsToHimetric(std::int32_t pixels) {
  return static_cast<std::int32_t>((static_cast<std::int64_t>(pixels) * 2540 + 48) / 96);
}

}  // namespace tessoma
