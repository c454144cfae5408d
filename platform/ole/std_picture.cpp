/*
 * Presents an existing bitmap as a picture object with read-only properties, read through the
 * typed getters or by name through GetIDsOfNames and then Invoke. OleCreatePictureIndirect checks
 * the description, makes the object and hands over the bitmap last. The size is converted from
 * pixels to himetric once, in the constructor, and does not follow later changes. After
 * construction only the ownership flag can change, and it decides whether the destructor deletes
 * the bitmap.
 */
#include "platform/ole/std_picture.h"

#include <string_view>

#include "platform/com/text.h"
#include "platform/gdi.h"
#include "platform/gdi/dib_access.h"
#include "platform/ole.h"

namespace tessoma {
namespace ole {
namespace {

constexpr DISPID DISPID_UNKNOWN = -1;

struct NamedProperty {
  std::u16string_view name;
  DISPID id;
};
// The names GetIDsOfNames accepts, in any letter case. Each id listed here needs its own case in
// Invoke, or the name would resolve to a member that cannot be read.
constexpr NamedProperty kProperties[] = {
    {u"Handle", DISPID_PICT_HANDLE}, {u"hPal", DISPID_PICT_HPAL},     {u"Type", DISPID_PICT_TYPE},
    {u"Width", DISPID_PICT_WIDTH},   {u"Height", DISPID_PICT_HEIGHT},
};

}  // namespace

StdPicture::StdPicture(HBITMAP hbitmap, std::int32_t widthPixels, std::int32_t heightPixels)
    : hbitmap_(hbitmap), width_(PixelsToHimetric(widthPixels)), height_(PixelsToHimetric(heightPixels)) {}

StdPicture::~StdPicture() {
  // The caller may still have the bitmap selected into a memory context; it then goes as
  // soon as it leaves. A bitmap someone already deleted is simply not found.
  if (owns_) gdi::DeleteBitmapWhenUnselected(hbitmap_);
}

// The class has two interface bases, so the cast chooses which table the caller gets: for
// IDispatch it must be the one of IPictureDisp.
bool StdPicture::QueryExtra(const IID& riid, void** ppv) {
  if (riid != IID_IDispatch) return false;
  *ppv = static_cast<IPictureDisp*>(this);
  return true;
}

HRESULT StdPicture::get_Handle(OLE_HANDLE* pHandle) {
  if (!pHandle) return E_POINTER;
  *pHandle = hbitmap_;
  return S_OK;
}

// Zero is the true answer here, because OleCreatePictureIndirect refuses a description that
// carries a palette.
HRESULT StdPicture::get_hPal(OLE_HANDLE* phPal) {
  if (!phPal) return E_POINTER;
  *phPal = 0;
  return S_OK;
}

HRESULT StdPicture::get_Type(std::int16_t* pType) {
  if (!pType) return E_POINTER;
  *pType = PICTYPE_BITMAP;
  return S_OK;
}

HRESULT StdPicture::get_Width(OLE_XSIZE_HIMETRIC* pWidth) {
  if (!pWidth) return E_POINTER;
  *pWidth = width_;
  return S_OK;
}

HRESULT StdPicture::get_Height(OLE_YSIZE_HIMETRIC* pHeight) {
  if (!pHeight) return E_POINTER;
  *pHeight = height_;
  return S_OK;
}

HRESULT StdPicture::GetTypeInfoCount(std::uint32_t* pctinfo) {
  if (!pctinfo) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}

// GetTypeInfoCount reports 0, so every index is out of range.
HRESULT StdPicture::GetTypeInfo(std::uint32_t, std::uint32_t, void** ppTInfo) {
  if (ppTInfo) *ppTInfo = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT StdPicture::GetIDsOfNames(const IID& riid, char16_t** rgszNames, std::uint32_t cNames, std::uint32_t,
                                  DISPID* rgDispId) {
  if (riid != GUID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (!rgszNames || !rgDispId) return E_POINTER;
  if (cNames == 0) return S_OK;
  // Only the member is looked up; none of the properties has named arguments.
  HRESULT hr = DISP_E_UNKNOWNNAME;
  // Set before the lookup, so a null or unmatched name still leaves a defined id.
  rgDispId[0] = DISPID_UNKNOWN;
  if (rgszNames[0]) {
    std::u16string_view asked(rgszNames[0]);
    for (const auto& p : kProperties)
      if (EqualsNoCase(asked, p.name)) {
        rgDispId[0] = p.id;
        hr = S_OK;
      }
  }
  // Later names would be argument names, so more than one name fails even when the member was
  // found: "Width" with "x" gives the id of Width, then DISPID_UNKNOWN, and DISP_E_UNKNOWNNAME.
  for (std::uint32_t i = 1; i < cNames; ++i) {
    rgDispId[i] = DISPID_UNKNOWN;
    hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT StdPicture::Invoke(DISPID dispIdMember, const IID& riid, std::uint32_t, std::uint16_t wFlags,
                           DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO*, std::uint32_t*) {
  if (riid != GUID_NULL) return DISP_E_UNKNOWNINTERFACE;
  // Built before the flags and arguments are checked. It only holds plain numbers, so the early
  // returns below have nothing to free.
  VARIANT value;
  VariantInit(&value);
  switch (dispIdMember) {
    case DISPID_PICT_HANDLE:
      value.vt = VT_I4;
      value.lVal = static_cast<std::int32_t>(hbitmap_);
      break;
    case DISPID_PICT_HPAL:
      value.vt = VT_I4;
      value.lVal = 0;
      break;
    case DISPID_PICT_TYPE:
      value.vt = VT_I2;
      value.iVal = PICTYPE_BITMAP;
      break;
    case DISPID_PICT_WIDTH:
      value.vt = VT_I4;
      value.lVal = width_;
      break;
    case DISPID_PICT_HEIGHT:
      value.vt = VT_I4;
      value.lVal = height_;
      break;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
  // Late-bound readers often ask for a method and a property get at once.
  if ((wFlags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) == 0) return DISP_E_MEMBERNOTFOUND;
  if (pDispParams && (pDispParams->cArgs != 0 || pDispParams->cNamedArgs != 0)) return DISP_E_BADPARAMCOUNT;
  if (pVarResult) {
    // Frees what the caller's variant held before it is overwritten, so it must arrive
    // initialised. Without a result variant the call still succeeds.
    VariantClear(pVarResult);
    *pVarResult = value;
  }
  return S_OK;
}

}  // namespace ole

HRESULT OleCreatePictureIndirect(const PICTDESC* desc, const IID& riid, BOOL fOwn, void** ppvObj) {
  if (!ppvObj) return E_POINTER;
  *ppvObj = nullptr;
  if (!desc || desc->cbSizeofstruct != sizeof(PICTDESC)) return E_INVALIDARG;
  // Known types other than a bitmap answer E_NOTIMPL, which sets them apart from values that are
  // no picture type at all.
  switch (static_cast<std::int32_t>(desc->picType)) {
    case PICTYPE_BITMAP:
      break;
    case PICTYPE_NONE:
    case PICTYPE_METAFILE:
    case PICTYPE_ICON:
    case PICTYPE_ENHMETAFILE:
      return E_NOTIMPL;
    default:
      return E_INVALIDARG;
  }
  if (desc->bmp.hpal != 0) return E_INVALIDARG;
  auto surface = gdi::GetBitmapSurface(desc->bmp.hbitmap);
  if (!surface) return E_INVALIDARG;

  // Ownership passes only once the caller has the interface it asked for, so a failed
  // query leaves the bitmap with the caller.
  auto* picture = new ole::StdPicture(desc->bmp.hbitmap, surface->Width(), surface->Height());
  HRESULT hr = picture->QueryInterface(riid, ppvObj);
  if (SUCCEEDED(hr) && fOwn) picture->TakeOwnership();
  // Gives up the reference from creation. After a successful query the caller's reference keeps
  // the object alive; after a failed one the object goes here, with owns_ still false, so the
  // bitmap survives.
  picture->Release();
  return hr;
}

}  // namespace tessoma
