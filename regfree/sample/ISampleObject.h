// ISampleObject: the interface of the sample component's classes, shared by the component and
// its callers. Same thread rules as the object.
#pragma once
#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

namespace tessoma {

struct ISampleObject : IUnknown {
  static constexpr IID kIID = GUID::Parse("{C8754AE0-84CE-4DF3-952B-A3A73B8D2AE7}");
  // The class name the object was created under, as a new BSTR the caller frees.
  virtual HRESULT get_ClassName(BSTR* pbstrName) = 0;  // slot 3

 protected:
  ~ISampleObject() = default;
};
inline constexpr IID IID_ISampleObject = ISampleObject::kIID;

}  // namespace tessoma
