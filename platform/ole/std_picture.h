// StdPicture: the OLE standard picture of type bitmap, seen through IPicture and
// IPictureDisp. Made by OleCreatePictureIndirect; one thread at a time.
#pragma once
#include "platform/com/unknown.h"
#include "platform/ole/picture.h"

namespace tessoma::ole {

class StdPicture final : public ComObject<IPicture, IPictureDisp> {
 public:
  // Takes the size of the bitmap as it is now; owns nothing until TakeOwnership().
  StdPicture(HBITMAP hbitmap, std::int32_t widthPixels, std::int32_t heightPixels);

  // From here on, the last Release deletes the bitmap.
  void TakeOwnership() { owns_ = true; }

  // IPicture
  HRESULT get_Handle(OLE_HANDLE* pHandle) override;
  HRESULT get_hPal(OLE_HANDLE* phPal) override;
  HRESULT get_Type(std::int16_t* pType) override;
  HRESULT get_Width(OLE_XSIZE_HIMETRIC* pWidth) override;
  HRESULT get_Height(OLE_YSIZE_HIMETRIC* pHeight) override;

  // IDispatch: the properties Handle (default), hPal, Type, Width and Height, read only.
  HRESULT GetTypeInfoCount(std::uint32_t* pctinfo) override;
  HRESULT GetTypeInfo(std::uint32_t iTInfo, std::uint32_t lcid, void** ppTInfo) override;
  HRESULT GetIDsOfNames(const IID& riid, char16_t** rgszNames, std::uint32_t cNames, std::uint32_t lcid,
                        DISPID* rgDispId) override;
  HRESULT Invoke(DISPID dispIdMember, const IID& riid, std::uint32_t lcid, std::uint16_t wFlags,
                 DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                 std::uint32_t* puArgErr) override;

 protected:
  ~StdPicture() override;
  bool QueryExtra(const IID& riid, void** ppv) override;

 private:
  const HBITMAP hbitmap_;
  const OLE_XSIZE_HIMETRIC width_;
  const OLE_YSIZE_HIMETRIC height_;
  bool owns_ = false;
};

}  // namespace tessoma::ole
