// IDispatch: late-bound access by member number; here only what the system reads through it.
#pragma once
#include "platform/com/variant.h"

namespace tessoma {

using DISPID = std::int32_t;
inline constexpr DISPID DISPID_VALUE = 0;
// The kinds are single bits, so a caller can combine them in Invoke's wFlags.
inline constexpr std::uint16_t DISPATCH_METHOD = 1;
inline constexpr std::uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUT = 4;

struct DISPPARAMS {
  // Arguments stand in reverse order: for f(a, b), rgvarg[0] is b.
  VARIANT* rgvarg;
  DISPID* rgdispidNamedArgs;
  std::uint32_t cArgs;
  std::uint32_t cNamedArgs;
};

// Left incomplete, as Invoke only needs a pointer to it.
struct EXCEPINFO;

// The order of the methods fixes their vtable slots, 3 to 6 after IUnknown's three, so it must not
// change.
struct IDispatch : IUnknown {
  static constexpr IID kIID = GUID::Parse("{00020400-0000-0000-C000-000000000046}");
  virtual HRESULT GetTypeInfoCount(std::uint32_t* pctinfo) = 0;
  virtual HRESULT GetTypeInfo(std::uint32_t iTInfo, std::uint32_t lcid, void** ppTInfo) = 0;
  virtual HRESULT GetIDsOfNames(const IID& riid, char16_t** rgszNames, std::uint32_t cNames, std::uint32_t lcid,
                                DISPID* rgDispId) = 0;
  virtual HRESULT Invoke(DISPID dispIdMember, const IID& riid, std::uint32_t lcid, std::uint16_t wFlags,
                         DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                         std::uint32_t* puArgErr) = 0;

 protected:
  // Protected and not virtual: it bars delete through the interface and adds no slot to the
  // vtable.
  ~IDispatch() = default;
};
inline constexpr IID IID_IDispatch = IDispatch::kIID;

}  // namespace tessoma
