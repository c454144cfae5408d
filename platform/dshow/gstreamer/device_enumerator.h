// DeviceEnumerator: the system device enumerator (CLSID_SystemDeviceEnum): lists a device
// category as monikers. Caller's thread.
#pragma once
#include "platform/com/classtable.h"
#include "platform/com/comptr.h"
#include "platform/dshow/interfaces.h"

namespace tessoma::dshow {

class DeviceEnumerator final : public ComObject<ICreateDevEnum> {
 public:
  static HRESULT CreateInstance(const IID& riid, void** ppv);

  // S_FALSE and no enumerator for a category without entries or one that is not known.
  HRESULT CreateClassEnumerator(const CLSID& clsidDeviceClass, IEnumMoniker** ppEnumMoniker,
                                std::uint32_t dwFlags) override;

 private:
  DeviceEnumerator() = default;
};

}  // namespace tessoma::dshow
