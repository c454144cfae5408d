// RegisteredFiltersInCategory, read through the device enumerator, and the class identifiers
// of devices with the resolver that creates their filters.
#include "platform/dshow/registration.h"

#include <glib.h>

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/com/text.h"
#include "platform/dshow.h"
#include "platform/gst/handle.h"

namespace tessoma {

namespace {

// The namespace of the name-based identifiers of devices.
constexpr GUID kDeviceNamespace = GUID::Parse("{123B20E2-ED66-4FC4-A99A-57216EAA806A}");
// Software filters (element factories) have monikers named so; everything else is a device.
constexpr std::u16string_view kSoftwareFilterPrefix = u"@device:sw:";

// Where a device's identifier points: the moniker of that name in that category.
struct DeviceKey {
  CLSID category;
  std::u16string displayName;
};

// Device identifiers handed out in this process. The identifier itself is derived from the
// key, so it stays the same across runs; a process resolves it once it has listed the category.
struct DeviceClasses {
  std::mutex lock;
  std::unordered_map<CLSID, DeviceKey> keys;
};

DeviceClasses& TheDeviceClasses() {
  static DeviceClasses classes;
  return classes;
}

std::u16string DisplayNameOf(IMoniker* moniker) {
  char16_t* text = nullptr;
  if (FAILED(moniker->GetDisplayName(nullptr, nullptr, &text)) || !text) return {};
  std::u16string name(text);
  CoTaskMemFree(text);
  return name;
}

std::optional<std::u16string> ReadText(IPropertyBag* bag, const char16_t* property) {
  RawVariant value;
  if (FAILED(bag->Read(property, value.get(), nullptr)) || value->vt != VT_BSTR) return std::nullopt;
  return std::u16string(value->bstrVal ? value->bstrVal : u"", SysStringLen(value->bstrVal));
}

// The category's monikers in the enumerator's order; none when it has no entries.
std::vector<ComPtr<IMoniker>> MonikersIn(const CLSID& category) {
  std::vector<ComPtr<IMoniker>> monikers;
  ComPtr<ICreateDevEnum> devices;
  if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, ICreateDevEnum::kIID,
                              devices.put_void())))
    return monikers;
  ComPtr<IEnumMoniker> walker;
  if (devices->CreateClassEnumerator(category, walker.put(), 0) != S_OK || !walker) return monikers;
  for (;;) {
    ComPtr<IMoniker> moniker;
    if (walker->Next(1, moniker.put(), nullptr) != S_OK) break;
    monikers.push_back(std::move(moniker));
  }
  return monikers;
}

// Runs outside the class table's lock: binding makes a new filter for the device.
HRESULT CreateDeviceFilter(const DeviceKey& key, const IID& riid, void** ppv) {
  for (const ComPtr<IMoniker>& moniker : MonikersIn(key.category))
    if (DisplayNameOf(moniker.get()) == key.displayName) return moniker->BindToObject(nullptr, nullptr, riid, ppv);
  // The device is gone, and with it its registration.
  return REGDB_E_CLASSNOTREG;
}

void AddDeviceClassResolver() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Called under the class table's lock: only a look-up here.
    CoAddClassResolver([](const CLSID& clsid) -> std::optional<ClassFactoryFn> {
      DeviceClasses& classes = TheDeviceClasses();
      std::lock_guard guard(classes.lock);
      auto it = classes.keys.find(clsid);
      if (it == classes.keys.end()) return std::nullopt;
      return ClassFactoryFn([key = it->second](const IID& riid, void** ppv) { return CreateDeviceFilter(key, riid, ppv); });
    });
  });
}

CLSID DeviceClassId(const CLSID& category, const std::u16string& displayName) {
  CLSID clsid = NameBasedGuid(kDeviceNamespace, ToUtf8(StringFromGUID(category) + u"\\" + displayName));
  DeviceClasses& classes = TheDeviceClasses();
  std::lock_guard guard(classes.lock);
  classes.keys.insert_or_assign(clsid, DeviceKey{category, displayName});
  return clsid;
}

}  // namespace

std::vector<FilterRegistration> RegisteredFiltersInCategory(const CLSID& category) {
  RegisterDShowClasses();
  AddDeviceClassResolver();
  std::vector<FilterRegistration> entries;
  for (const ComPtr<IMoniker>& moniker : MonikersIn(category)) {
    const std::u16string displayName = DisplayNameOf(moniker.get());
    ComPtr<IPropertyBag> bag;
    (void)moniker->BindToStorage(nullptr, nullptr, IPropertyBag::kIID, bag.put_void());
    FilterRegistration entry;
    if (bag) entry.friendlyName = ReadText(bag.get(), u"FriendlyName");
    // A software filter's bag names its factory's class; a device's bag names only the kind
    // of element it makes, so the device gets a class of its own.
    std::optional<std::u16string> factoryClass;
    if (bag && displayName.starts_with(kSoftwareFilterPrefix)) factoryClass = ReadText(bag.get(), u"CLSID");
    if (!factoryClass || FAILED(CLSIDFromString(factoryClass->c_str(), &entry.clsid)))
      entry.clsid = DeviceClassId(category, displayName);
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace tessoma
