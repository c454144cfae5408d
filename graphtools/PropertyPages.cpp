/*
 * Asks an object which property pages it has and, if it lists some, shows them in the property
 * frame. The pin and filter forms first read the object and its name from the information object
 * and then take the same path. The caller's call record is handed down to vtblCall; the overload
 * without one supplies a temporary.
 */
#include "graphtools/PropertyPages.h"

#include "discovery/vtblCall.h"
#include "graphtools/CastToUnkByIID.h"
#include "graphtools/PropertyReads.h"
#include "platform/ui/property_frame.h"

namespace tessoma {

namespace {
constexpr char16_t kSpecifyPropertyPagesIID[] = u"{B196B28B-BAB4-101A-B69C-00AA00341D07}";
// Slots count from 0 and IUnknown takes 0 to 2, so 3 is the interface's first own method.
constexpr std::int32_t kGetPagesSlot = 3;
}  // namespace

VARIANT_BOOL ShowPropertyPage(ComPtr<IUnknown> FilterOrPin, std::optional<std::u16string> Caption, OAHWND hWndOwner,
                              udtCallRecord& call) {
  ComPtr<IUnknown> pages = CastToUnkByIID(FilterOrPin, kSpecifyPropertyPagesIID);
  CAUUID record{0, nullptr};
  const Variant result =
      vtblCall(reinterpret_cast<std::intptr_t>(pages.get()), kGetPagesSlot, {Variant::FromPointer(&record)}, call);
  // Only zero goes on: a success code such as S_FALSE also counts as no pages.
  if (result.AsInt32() != 0) return VARIANT_FALSE;
  if (record.cElems == 0) {
    CoTaskMemFree(record.pElems);  // an empty list may still come in task memory
    return VARIANT_FALSE;
  }
  // The frame is given the object itself, not its page-listing interface.
  IUnknown* objects[] = {FilterOrPin.get()};
  (void)OleCreatePropertyFrame(hWndOwner, 0, 0, Caption ? Caption->c_str() : nullptr, 1, objects, record.cElems,
                               record.pElems, 0, 0, nullptr);
  // The list belongs to the caller once the call has succeeded, and the frame reads it, so it is
  // freed only afterwards.
  CoTaskMemFree(record.pElems);
  return VARIANT_TRUE;
}

VARIANT_BOOL ShowPropertyPage(ComPtr<IUnknown> FilterOrPin, std::optional<std::u16string> Caption, OAHWND hWndOwner) {
  udtCallRecord call;
  return ShowPropertyPage(std::move(FilterOrPin), std::move(Caption), hWndOwner, call);
}

void ShowPinPropertyPage(IPinInfo* pin, OAHWND hWnd, udtCallRecord& call) {
  if (!pin) return;
  ComPtr<IUnknown> object = ReadObject<IUnknown>(pin, &IPinInfo::get_Pin);
  const std::u16string caption = u"Pin: " + ReadText(pin, &IPinInfo::get_Name);
  (void)ShowPropertyPage(object, caption, hWnd, call);
}

void ShowFilterPropertyPage(IFilterInfo* filter, OAHWND hWnd, udtCallRecord& call) {
  if (!filter) return;
  ComPtr<IUnknown> object = ReadObject<IUnknown>(filter, &IFilterInfo::get_Filter);
  const std::u16string caption = ReadText(filter, &IFilterInfo::get_Name);
  (void)ShowPropertyPage(object, caption, hWnd, call);
}

}  // namespace tessoma
