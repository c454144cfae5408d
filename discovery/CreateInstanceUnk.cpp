// clsCamera::CreateInstanceUnk: a COM object from class and interface identifier texts.
#include "camera/clsCamera.h"

namespace tessoma {

ComPtr<IUnknown> clsCamera::CreateInstanceUnk(const std::u16string& ClsID, const std::u16string& IID) {
  if (ClsID.size() != 38 || IID.size() != 38) return nullptr;
  RaiseIfFailed(CLSIDFromString(ClsID.c_str(), &udtCall->guidCLSID));
  RaiseIfFailed(CLSIDFromString(IID.c_str(), &udtCall->guidIID));
  void* object = nullptr;
  udtCall->lngHResult =
      CoCreateInstance(udtCall->guidCLSID, nullptr, CLSCTX_INPROC_SERVER, udtCall->guidIID, &object);
  if (udtCall->lngHResult != S_OK) Raise(udtCall->lngHResult);
  // The pointer for the asked interface, exactly as delivered; no further QueryInterface.
  return ComPtr<IUnknown>::Adopt(static_cast<IUnknown*>(object));
}

}  // namespace tessoma
