// StdRegProv: the registry provider object a bind hands out. It reads a view of
// HKEY_CLASSES_ROOT of its own, in which a category's entries are generated when the category is
// first asked about and then kept, so the names of one listing and their values agree.
// Caller's thread.
#pragma once
#include <memory>

#include "platform/com/comptr.h"
#include "platform/registry.h"
#include "platform/registry/registry_key.h"

namespace tessoma::registry {

class StdRegProv final : public ComObject<IStdRegProv> {
 public:
  static ComPtr<StdRegProv> Create();

  HRESULT EnumKey(std::uint32_t hDefKey, const char16_t* sSubKeyName, Variant* sNames,
                  std::uint32_t* ReturnValue) override;
  HRESULT GetStringValue(std::uint32_t hDefKey, const char16_t* sSubKeyName, const char16_t* sValueName,
                         Variant* sValue, std::uint32_t* ReturnValue) override;

 private:
  StdRegProv();
  RegistryKey* FindKey(std::uint32_t hDefKey, const char16_t* sSubKeyName);

  std::unique_ptr<RegistryKey> classesRoot_;
};

}  // namespace tessoma::registry
