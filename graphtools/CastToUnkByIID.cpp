#include "graphtools/CastToUnkByIID.h"

namespace tessoma {

ComPtr<IUnknown> CastToUnkByIID(ComPtr<IUnknown> ObjToCastFrom, const std::u16string& IID) {
  GUID iid{};
  RaiseIfFailed(CLSIDFromString(IID.c_str(), &iid));
  ComPtr<IUnknown> cast;
  // An object without the interface gives nothing, not an error.
  (void)RequireObject(ObjToCastFrom)->QueryInterface(iid, cast.put_void());
  return cast;
}

}  // namespace tessoma
