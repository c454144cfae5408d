/*
 * Answers registry reads from a key tree made in the constructor. Both methods work in the same
 * order: check the output pointer, log the call, clear the output, find the key, then store the
 * result and its status. A missing key or value is still S_OK, with 2 in *ReturnValue; a null
 * output pointer gives E_POINTER, and then nothing is logged and *ReturnValue is left as it was.
 */
#include "platform/registry/std_reg_prov.h"

#include "platform/registry/classes_root_view.h"
#include "platform/registry/test_hooks.h"

namespace tessoma::registry {

namespace {
constexpr std::uint32_t kStatusOk = 0;
constexpr std::uint32_t kStatusNotFound = 2;  // ERROR_FILE_NOT_FOUND

// A null path therefore means the root key, and a null value name the value whose name is empty.
std::u16string TextOf(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

void Report(std::uint32_t* ReturnValue, std::uint32_t status) {
  if (ReturnValue) *ReturnValue = status;
}
}  // namespace

ComPtr<StdRegProv> StdRegProv::Create() { return ComPtr<StdRegProv>::Adopt(new StdRegProv()); }

StdRegProv::StdRegProv() : classesRoot_(MakeClassesRootView()) {}

// The key returned belongs to classesRoot_, so it must not outlive the provider.
RegistryKey* StdRegProv::FindKey(std::uint32_t hDefKey, const char16_t* sSubKeyName) {
  if (hDefKey != HKEY_CLASSES_ROOT) return nullptr;
  return classesRoot_->Find(TextOf(sSubKeyName));
}

HRESULT StdRegProv::EnumKey(std::uint32_t hDefKey, const char16_t* sSubKeyName, Variant* sNames,
                            std::uint32_t* ReturnValue) {
  if (!sNames) return E_POINTER;
  // Logged before the lookup, so reads of missing keys and other roots are recorded too.
  RecordRegistryRead({u"EnumKey", hDefKey, TextOf(sSubKeyName), {}});
  Variant& out = sNames->Deref();
  out = Variant();
  RegistryKey* key = FindKey(hDefKey, sSubKeyName);
  if (!key) {
    Report(ReturnValue, kStatusNotFound);
    return S_OK;
  }
  std::vector<std::u16string> names = key->SubkeyNames();
  // A key without subkeys leaves the output Empty but reports 0, which tells it from a missing
  // key.
  if (!names.empty()) {
    VariantArray list;
    list.reserve(names.size());
    for (std::u16string& name : names) list.emplace_back(std::move(name));
    out = Variant(std::move(list));
  }
  Report(ReturnValue, kStatusOk);
  return S_OK;
}

HRESULT StdRegProv::GetStringValue(std::uint32_t hDefKey, const char16_t* sSubKeyName, const char16_t* sValueName,
                                   Variant* sValue, std::uint32_t* ReturnValue) {
  if (!sValue) return E_POINTER;
  RecordRegistryRead({u"GetStringValue", hDefKey, TextOf(sSubKeyName), TextOf(sValueName)});
  Variant& out = sValue->Deref();
  out = Variant();
  RegistryKey* key = FindKey(hDefKey, sSubKeyName);
  std::optional<std::u16string> text = key ? key->Value(TextOf(sValueName)) : std::nullopt;
  if (!text) {
    Report(ReturnValue, kStatusNotFound);
    return S_OK;
  }
  out = Variant(std::move(*text));
  Report(ReturnValue, kStatusOk);
  return S_OK;
}

}  // namespace tessoma::registry
