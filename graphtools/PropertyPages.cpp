// clsCamera::ShowPropertyPage, lstPinsDblClick and lstFiltersDblClick: the property pages of
// a filter or pin shown in the platform's modal property frame.
#include "camera/PropertyReads.h"
#include "camera/clsCamera.h"
#include "platform/ui/property_frame.h"

namespace tessoma {

namespace {
constexpr char16_t kSpecifyPropertyPagesIID[] = u"{B196B28B-BAB4-101A-B69C-00AA00341D07}";
constexpr std::int32_t kGetPagesSlot = 3;
}  // namespace

VARIANT_BOOL clsCamera::ShowPropertyPage(ComPtr<IUnknown> FilterOrPin, std::optional<std::u16string> Caption,
                                         OAHWND hWndOwner) {
  ComPtr<IUnknown> pages = CastToUnkByIID(FilterOrPin, kSpecifyPropertyPagesIID);
  CAUUID record{0, nullptr};
  const Variant result =
      vtblCall(reinterpret_cast<std::intptr_t>(pages.get()), kGetPagesSlot, {Variant::FromPointer(&record)});
  if (result.AsInt32() != 0) return VARIANT_FALSE;
  if (record.cElems == 0) {
    CoTaskMemFree(record.pElems);  // an empty list may still come in task memory
    return VARIANT_FALSE;
  }
  // The frame is given the object itself, not its page-listing interface.
  IUnknown* objects[] = {FilterOrPin.get()};
  (void)OleCreatePropertyFrame(hWndOwner, 0, 0, Caption ? Caption->c_str() : nullptr, 1, objects, record.cElems,
                               record.pElems, 0, 0, nullptr);
  CoTaskMemFree(record.pElems);
  return VARIANT_TRUE;
}

void clsCamera::lstPinsDblClick(OAHWND hWnd) {
  if (!objCapturePin) return;
  ComPtr<IUnknown> pin = ReadObject<IUnknown>(objCapturePin.get(), &IPinInfo::get_Pin);
  const std::u16string caption = u"Pin: " + ReadText(objCapturePin.get(), &IPinInfo::get_Name);
  (void)ShowPropertyPage(pin, caption, hWnd);
}

void clsCamera::lstFiltersDblClick(OAHWND hWnd) {
  if (!objCaptureFilter) return;
  ComPtr<IUnknown> filter = ReadObject<IUnknown>(objCaptureFilter.get(), &IFilterInfo::get_Filter);
  const std::u16string caption = ReadText(objCaptureFilter.get(), &IFilterInfo::get_Name);
  (void)ShowPropertyPage(filter, caption, hWnd);
}

}  // namespace tessoma
