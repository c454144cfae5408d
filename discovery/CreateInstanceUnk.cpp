/*
 * Turns two identifier texts into a live in-process COM object, leaving the parsed identifiers and
 * the creation status in the caller's record on the way.
 */
#include "discovery/CreateInstanceUnk.h"

namespace tessoma {

ComPtr<IUnknown> CreateInstanceUnk(const std::u16string& ClsID, const std::u16string& IID, udtCallRecord& call) {
  // 38 is the length of a braced identifier text: 32 hex digits, 4 hyphens and 2 braces.
  if (ClsID.size() != 38 || IID.size() != 38) return nullptr;
  RaiseIfFailed(CLSIDFromString(ClsID.c_str(), &call.guidCLSID));
  RaiseIfFailed(CLSIDFromString(IID.c_str(), &call.guidIID));
  void* object = nullptr;
  call.lngHResult =
      CoCreateInstance(call.guidCLSID, nullptr, CLSCTX_INPROC_SERVER, call.guidIID, &object);
  if (call.lngHResult != S_OK) Raise(call.lngHResult);
  // The pointer for the asked interface, exactly as delivered; no further QueryInterface.
  return ComPtr<IUnknown>::Adopt(static_cast<IUnknown*>(object));
}

ComPtr<IUnknown> CreateInstanceUnk(const std::u16string& ClsID, const std::u16string& IID) {
  udtCallRecord call;
  return CreateInstanceUnk(ClsID, IID, call);
}

}  // namespace tessoma
