// Read from the registry through the WMI registry provider.
#include "discovery/SubCategoriesOf.h"

#include "platform/registry.h"

namespace tessoma {

Variant SubCategoriesOf(const std::u16string& CategoryClsID, Variant* SubCatClsIDs) {
  Variant result{VariantArray{}};
  // The category text goes in as given: the registry's own case-blind lookup decides.
  const std::u16string strKeyPath = u"CLSID\\" + CategoryClsID + u"\\Instance";

  ComPtr<IStdRegProv> objReg;
  RaiseIfFailed(CoGetObject(uR"(winmgmts:\\.\root\default:StdRegProv)", IStdRegProv::kIID, objReg.put_void()));

  // The provider's status results are not looked at: a missing key or value shows as no value.
  std::uint32_t lngStatus = 0;
  Variant arrSubKeys;
  RaiseIfFailed(objReg->EnumKey(HKEY_CLASSES_ROOT, strKeyPath.c_str(), &arrSubKeys, &lngStatus));
  if (!arrSubKeys.IsArray()) return result;

  const std::int32_t n = arrSubKeys.UBound();
  result = Variant(VariantArray(static_cast<std::size_t>(n + 1)));
  if (SubCatClsIDs) SubCatClsIDs->Deref() = Variant(VariantArray(static_cast<std::size_t>(n + 1)));
  for (std::int32_t i = 0; i <= n; ++i) {
    const std::u16string strSubKeyPath = strKeyPath + u"\\" + arrSubKeys.AsArray()[i].AsString();
    if (SubCatClsIDs)
      RaiseIfFailed(objReg->GetStringValue(HKEY_CLASSES_ROOT, strSubKeyPath.c_str(), u"CLSID",
                                           &SubCatClsIDs->Deref().AsArray()[i], &lngStatus));
    RaiseIfFailed(objReg->GetStringValue(HKEY_CLASSES_ROOT, strSubKeyPath.c_str(), u"FriendlyName",
                                         &result.AsArray()[i], &lngStatus));
  }
  return result;
}

}  // namespace tessoma
