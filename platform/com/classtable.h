// The class table behind CoCreateInstance. Registration and creation on any thread.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/com/unknown.h"

namespace tessoma {

inline constexpr std::uint32_t CLSCTX_INPROC_SERVER = 1;

// Creates a new object and answers the interface riid from it into *ppv.
using ClassFactoryFn = std::function<HRESULT(const IID& riid, void** ppv)>;

// Adds or replaces a class.
void CoRegisterClass(const CLSID& clsid, ClassFactoryFn factory);
void CoUnregisterClass(const CLSID& clsid);
// A resolver answers classes that are not registered one by one (for example identifiers
// derived from names); it returns no factory for a class it does not know.
using ClassResolverFn = std::function<std::optional<ClassFactoryFn>(const CLSID& clsid)>;
void CoAddClassResolver(ClassResolverFn resolver);

// Unknown class: REGDB_E_CLASSNOTREG; known class without the interface: E_NOINTERFACE;
// an outer object: CLASS_E_NOAGGREGATION.
[[nodiscard]] HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, std::uint32_t context, const IID& riid,
                                       void** ppv);

// Creates the object through the factory and answers riid, releasing the first reference.
template <typename T>
HRESULT CreateAndQuery(T* fresh, const IID& riid, void** ppv) {
  HRESULT hr = fresh->QueryInterface(riid, ppv);
  fresh->Release();
  return hr;
}

}  // namespace tessoma
