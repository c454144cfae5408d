// clsCamera::CastToUnkByIID and BStrFromLPWStr: an object seen through an interface named by
// its GUID text, and task-allocated wide text copied into a text of our own.
#include <cstring>

#include "camera/clsCamera.h"

namespace tessoma {

ComPtr<IUnknown> clsCamera::CastToUnkByIID(ComPtr<IUnknown> ObjToCastFrom, const std::u16string& IID) {
  GUID iid{};
  RaiseIfFailed(CLSIDFromString(IID.c_str(), &iid));
  ComPtr<IUnknown> cast;
  // An object without the interface gives nothing, not an error.
  (void)RequireObject(ObjToCastFrom)->QueryInterface(iid, cast.put_void());
  return cast;
}

std::u16string clsCamera::BStrFromLPWStr(std::intptr_t& lpWStr, VARIANT_BOOL CleanupLPWStr) {
  const auto* text = reinterpret_cast<const char16_t*>(lpWStr);
  std::u16string copy = text ? std::u16string(text) : std::u16string();
  if (CleanupLPWStr != VARIANT_FALSE) CoTaskMemFree(reinterpret_cast<void*>(lpWStr));
  return copy;
}

}  // namespace tessoma
