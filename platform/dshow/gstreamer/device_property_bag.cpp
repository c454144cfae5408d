/*
 * Serves a device's property values as strings, asking its DeviceSource at each read.
 */
#include "platform/dshow/gstreamer/device_property_bag.h"

namespace tessoma::dshow {

ComPtr<DevicePropertyBag> DevicePropertyBag::Create(std::shared_ptr<const DeviceSource> source) {
  return ComPtr<DevicePropertyBag>::Adopt(new DevicePropertyBag(std::move(source)));
}

HRESULT DevicePropertyBag::Read(const char16_t* pszPropName, VARIANT* pVar, IErrorLog*) {
  if (!pszPropName || !pVar) return E_POINTER;
  // The caller may ask for a type; text is all this bag holds.
  if (pVar->vt != VT_EMPTY && pVar->vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
  std::optional<std::u16string> value = source_->Property(pszPropName);
  if (!value) return E_PROPERTY_NOT_FOUND;
  // Allocated before the variant is cleared, so a failed read leaves the caller's value as it was.
  BSTR text = SysAllocStringLen(value->data(), static_cast<std::uint32_t>(value->size()));
  if (!text) return E_OUTOFMEMORY;
  // Frees a string the caller passed in. The variant has to be initialized beforehand, since its
  // type is read above.
  VariantClear(pVar);
  pVar->vt = VT_BSTR;
  pVar->bstrVal = text;
  return S_OK;
}

HRESULT DevicePropertyBag::Write(const char16_t*, VARIANT*) { return E_ACCESSDENIED; }

}  // namespace tessoma::dshow
