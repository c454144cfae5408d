/*
 * Lists a device category by asking the system device enumerator for the category's monikers and
 * binding each moniker twice, once to its filter and once to its property bag. Name and filter are
 * added in the same pass, so entry i of the returned array and item i + 1 of the collection belong
 * to the same device.
 */
#include "discovery/GetDevicesInCategory.h"

#include "discovery/CreateInstanceUnk.h"
#include "discovery/DeviceCategories.h"
#include "discovery/vtblCall.h"
#include "platform/dshow.h"

namespace tessoma {

Variant GetDevicesInCategory(std::u16string CatClsID, std::shared_ptr<Collection>& IBaseFiltersCol,
                             udtCallRecord& call) {
  Variant result{VariantArray{}};
  // Set before the first early return, so a caller gets an empty collection and not an old list
  // when there is nothing to enumerate.
  IBaseFiltersCol = std::make_shared<Collection>();

  ComPtr<IUnknown> devEnum =
      CreateInstanceUnk(kSystemDeviceEnumClsid, kCreateDevEnumIid, call);
  if (!devEnum) return result;

  GUID category;
  RaiseIfFailed(CLSIDFromString(CatClsID.c_str(), &category));

  // ICreateDevEnum::CreateClassEnumerator(category, out enumerator, flags); its status is not examined.
  ComPtr<IEnumMoniker> monikers;
  // Slot 3 is the first one after IUnknown's three methods.
  vtblCall(reinterpret_cast<std::intptr_t>(devEnum.get()), 3,
           {Variant::FromPointer(&category), Variant::FromPointer(monikers.put()), Variant(std::int32_t{0})},
           call);
  // An empty category is answered with S_FALSE and no enumerator, so the pointer decides here.
  if (!monikers) return result;

  GUID iidPropertyBag, iidBaseFilter;
  RaiseIfFailed(CLSIDFromString(u"{55272A00-42CB-11CE-8135-00AA004BB851}", &iidPropertyBag));
  RaiseIfFailed(CLSIDFromString(u"{56A86895-0AD4-11CE-B03A-0020AF0BA770}", &iidBaseFilter));

  VariantArray names;
  for (;;) {
    ComPtr<IMoniker> moniker;
    std::uint32_t fetched = 0;
    if (monikers->Next(1, moniker.put(), &fetched) != S_OK) break;

    // A failed bind leaves its reference empty; the device is then skipped in both lists.
    ComPtr<IBaseFilter> filter;
    ComPtr<IPropertyBag> bag;
    (void)moniker->BindToObject(nullptr, nullptr, iidBaseFilter, filter.put_void());
    (void)moniker->BindToStorage(nullptr, nullptr, iidPropertyBag, bag.put_void());
    if (filter && bag) {
      names.emplace_back();
      RawVariant name;
      RaiseIfFailed(bag->Read(u"FriendlyName", name.get(), nullptr));
      names.back() = Variant::FromRaw(*name.get());
      IBaseFiltersCol->Add(Variant(ComPtr<IUnknown>(static_cast<IUnknown*>(filter.get()))));
    }
  }
  return Variant(std::move(names));
}

Variant GetDevicesInCategory(std::u16string CatClsID, std::shared_ptr<Collection>& IBaseFiltersCol) {
  udtCallRecord call;
  return GetDevicesInCategory(std::move(CatClsID), IBaseFiltersCol, call);
}

}  // namespace tessoma
