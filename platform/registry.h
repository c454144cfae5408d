// The WMI standard registry provider (StdRegProv), read-only, and the moniker bind that reaches
// it. Behind it is a view of HKEY_CLASSES_ROOT generated from the filter registration:
//   CLSID\{category}\Instance\{entry}   values "FriendlyName" and "CLSID"
// for the device categories of the filter-graph service. Caller's thread.
#pragma once
#include <cstdint>

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace tessoma {

// Root keys as the provider takes them (hDefKey).
inline constexpr std::uint32_t HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr std::uint32_t HKEY_CURRENT_USER = 0x80000001u;
inline constexpr std::uint32_t HKEY_LOCAL_MACHINE = 0x80000002u;

// The one object CoGetObject binds.
inline constexpr char16_t kStdRegProvMoniker[] = u"winmgmts:\\\\.\\root\\default:StdRegProv";

// Bind failures: text that is not a "winmgmts:" moniker; another namespace or computer; another
// object in root\default.
inline constexpr HRESULT MK_E_SYNTAX = HResult(0x800401E4);
inline constexpr HRESULT WBEM_E_INVALID_NAMESPACE = HResult(0x8004100E);
inline constexpr HRESULT WBEM_E_NOT_FOUND = HResult(0x80041002);

// The provider's methods. The HRESULT says whether the call reached the provider; the
// registry's own outcome is *ReturnValue (may be null): 0, or 2 (ERROR_FILE_NOT_FOUND) when the
// key or value does not exist. Key paths are separated by "\" and, like value names, looked up
// ignoring letter case; an empty path is the root itself, an empty segment names no key.
// Roots other than HKEY_CLASSES_ROOT hold nothing here.
struct IStdRegProv : IUnknown {
  static constexpr IID kIID = GUID::Parse("{9CDF72C3-E42F-490A-A8BC-E7C8FF0CB6D5}");
  // *sNames receives a 0-based array of the key's subkey names (texts), or no value (Empty)
  // when the key has no subkeys or does not exist.
  virtual HRESULT EnumKey(std::uint32_t hDefKey, const char16_t* sSubKeyName, Variant* sNames,
                          std::uint32_t* ReturnValue) = 0;
  // *sValue receives the value's text, or no value (Empty) when the key or value is missing.
  virtual HRESULT GetStringValue(std::uint32_t hDefKey, const char16_t* sSubKeyName, const char16_t* sValueName,
                                 Variant* sValue, std::uint32_t* ReturnValue) = 0;

 protected:
  ~IStdRegProv() = default;
};

// Binds the object a moniker text names, as the scripting GetObject does. Only
// kStdRegProvMoniker binds, each time to a new provider with a fresh view (it looks at the
// devices of a category when first asked about it); every other text fails with the codes
// above, a null text with E_INVALIDARG.
[[nodiscard]] HRESULT CoGetObject(const char16_t* pszName, const IID& riid, void** ppv);

}  // namespace tessoma
