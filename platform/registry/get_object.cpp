// CoGetObject: the moniker bind of the registry service.
#include <string_view>

#include "platform/com/classtable.h"
#include "platform/registry.h"
#include "platform/registry/std_reg_prov.h"
#include "platform/registry/test_hooks.h"

namespace tessoma {

HRESULT CoGetObject(const char16_t* pszName, const IID& riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!pszName) return E_INVALIDARG;
  const std::u16string_view name(pszName);
  if (name == kStdRegProvMoniker) {
    if (HRESULT hr = RegistryBindFailure(); FAILED(hr)) return hr;
    return CreateAndQuery(registry::StdRegProv::Create().detach(), riid, ppv);
  }
  // Which failure says what is wrong: no such moniker, or no such place, or no such object there.
  if (!name.starts_with(u"winmgmts:")) return MK_E_SYNTAX;
  if (name.starts_with(u"winmgmts:\\\\.\\root\\default:")) return WBEM_E_NOT_FOUND;
  return WBEM_E_INVALID_NAMESPACE;
}

}  // namespace tessoma
