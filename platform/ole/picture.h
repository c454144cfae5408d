// The picture object's interfaces and its description for creation, as OLE defines them.
// Pictures are used on one thread at a time.
#pragma once
#include <cstdint>

#include "platform/com/dispatch.h"
#include "platform/gdi/types.h"

namespace tessoma {

// The automation surface carries handles as 32-bit values, as GDI's handles are here.
using OLE_HANDLE = std::uint32_t;
using OLE_XSIZE_HIMETRIC = std::int32_t;  // 0.01 mm
using OLE_YSIZE_HIMETRIC = std::int32_t;

inline constexpr std::int16_t PICTYPE_UNINITIALIZED = -1;
inline constexpr std::int16_t PICTYPE_NONE = 0;
inline constexpr std::int16_t PICTYPE_BITMAP = 1;
inline constexpr std::int16_t PICTYPE_METAFILE = 2;
inline constexpr std::int16_t PICTYPE_ICON = 3;
inline constexpr std::int16_t PICTYPE_ENHMETAFILE = 4;

// With 32-bit handles the description of a bitmap is 16 bytes, as callers built for 32-bit
// handles fill it in; cbSizeofstruct must be that size.
struct PICTDESC {
  std::uint32_t cbSizeofstruct;
  std::uint32_t picType;
  union {
    struct {
      HBITMAP hbitmap;
      HPALETTE hpal;
    } bmp;
    struct {
      std::uint32_t hicon;
    } icon;
  };
};
static_assert(sizeof(PICTDESC) == 16);

// Member numbers of the picture's properties through IDispatch; Handle is the default.
inline constexpr DISPID DISPID_PICT_HANDLE = 0;
inline constexpr DISPID DISPID_PICT_HPAL = 2;
inline constexpr DISPID DISPID_PICT_TYPE = 3;
inline constexpr DISPID DISPID_PICT_WIDTH = 4;
inline constexpr DISPID DISPID_PICT_HEIGHT = 5;

// The first slots of the platform's picture interface, in its order; drawing, saving and
// the rest of the table are not offered.
struct IPicture : IUnknown {
  static constexpr IID kIID = GUID::Parse("{7BF80980-BF32-101A-8BBB-00AA00300CAB}");
  virtual HRESULT get_Handle(OLE_HANDLE* pHandle) = 0;
  virtual HRESULT get_hPal(OLE_HANDLE* phPal) = 0;
  virtual HRESULT get_Type(std::int16_t* pType) = 0;
  virtual HRESULT get_Width(OLE_XSIZE_HIMETRIC* pWidth) = 0;
  virtual HRESULT get_Height(OLE_YSIZE_HIMETRIC* pHeight) = 0;

 protected:
  ~IPicture() = default;
};
inline constexpr IID IID_IPicture = IPicture::kIID;

// The picture as automation sees it: its properties through Invoke only.
struct IPictureDisp : IDispatch {
  static constexpr IID kIID = GUID::Parse("{7BF80981-BF32-101A-8BBB-00AA00300CAB}");

 protected:
  ~IPictureDisp() = default;
};
inline constexpr IID IID_IPictureDisp = IPictureDisp::kIID;

}  // namespace tessoma
