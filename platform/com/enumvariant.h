// IEnumVARIANT: in-order enumeration of a collection (For Each). Caller's thread.
#pragma once
#include "platform/com/variant.h"

namespace tessoma {

struct IEnumVARIANT : IUnknown {
  static constexpr IID kIID = GUID::Parse("{00020404-0000-0000-C000-000000000046}");
  // Fills up to celt variants; S_FALSE when fewer were left.
  virtual HRESULT Next(std::uint32_t celt, VARIANT* rgVar, std::uint32_t* pCeltFetched) = 0;
  virtual HRESULT Skip(std::uint32_t celt) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumVARIANT** ppEnum) = 0;

 protected:
  ~IEnumVARIANT() = default;
};

}  // namespace tessoma
