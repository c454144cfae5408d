/*
 * Answers which devices or element factories a category holds and makes a filter from one of them.
 * DevicesIn asks the injected fakes first, then picks by category between device providers and
 * element factories; an unknown category gives an empty list. CreateFilter goes through DevicesIn
 * too, so fakes also decide which filters can be made. The fakes are process-wide state behind one
 * lock.
 */
#include "platform/dshow/gstreamer/device_catalog.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <optional>

#include "platform/dshow/gstreamer/element_factories.h"
#include "platform/dshow/gstreamer/factory_device_source.h"
#include "platform/dshow/gstreamer/fake_device_source.h"
#include "platform/dshow/gstreamer/gst_device_source.h"
#include "platform/dshow/uuids.h"

namespace tessoma::dshow {

namespace {

struct FakeScope {
  CLSID category;
  unsigned long id;
  std::vector<FakeDevice> devices;
};

struct Fakes {
  std::mutex lock;
  unsigned long nextId = 1;
  std::vector<FakeScope> scopes;  // innermost last
};

Fakes& TheFakes() {
  static Fakes fakes;
  return fakes;
}

// Searches from the newest scope back and returns a copy, so the caller works without the lock. A
// scope with no devices still counts: its empty list hides the real devices, while nullopt lets
// them through.
std::optional<std::vector<FakeDevice>> FakesFor(const CLSID& category) {
  Fakes& fakes = TheFakes();
  std::lock_guard guard(fakes.lock);
  for (auto it = fakes.scopes.rbegin(); it != fakes.scopes.rend(); ++it)
    if (it->category == category) return it->devices;
  return std::nullopt;
}

// What the device providers of the class list, as a device monitor's listing has it (in
// rank order, without the providers another one hides), but asked of the providers
// directly: a GstDeviceMonitor made and dropped here would cut a running one (a window
// watching for its camera) off from its providers' reports.
DeviceSources MonitorDevices(const CLSID& category, const char* deviceClass) {
  gst::FeatureList factories =
      gst::FeatureList::Adopt(gst_device_provider_factory_list_get_device_providers(GST_RANK_MARGINAL));
  std::vector<gst::Object> providers;
  std::vector<std::string> hidden;
  // Two passes: a provider may hide one that stands earlier in the list, so the names are gathered
  // before the first provider is asked for devices.
  for (GList* l = factories.get(); l; l = l->next) {
    auto* factory = GST_DEVICE_PROVIDER_FACTORY(l->data);
    if (!gst_device_provider_factory_has_classes(factory, deviceClass)) continue;
    GstDeviceProvider* provider = gst_device_provider_factory_get(factory);
    if (!provider) continue;
    if (gchar** names = gst_device_provider_get_hidden_providers(provider)) {
      for (gchar** n = names; *n; ++n) hidden.emplace_back(*n);
      g_strfreev(names);
    }
    providers.push_back(gst::Object::Adopt(GST_OBJECT(provider)));
  }
  DeviceSources sources;
  for (const gst::Object& provider : providers) {
    GstDeviceProviderFactory* factory = gst_device_provider_get_factory(GST_DEVICE_PROVIDER(provider.get()));
    if (factory && std::find(hidden.begin(), hidden.end(), GST_OBJECT_NAME(factory)) != hidden.end()) continue;
    // A started provider answers what it watches; the others probe now.
    gst::DeviceList devices = gst::DeviceList::Adopt(gst_device_provider_get_devices(GST_DEVICE_PROVIDER(provider.get())));
    // A provider can cover several classes, so each device is checked as well: a microphone from a
    // provider that also lists cameras stays out of "Video/Source".
    for (GList* l = devices.get(); l; l = l->next)
      if (gst_device_has_classes(GST_DEVICE(l->data), deviceClass))
        sources.push_back(std::make_shared<GstDeviceSource>(category, gst::Device::Ref(GST_DEVICE(l->data))));
  }
  return sources;
}

DeviceSources Factories(const CLSID& category, GstElementFactoryListType type) {
  DeviceSources sources;
  for (gst::ElementFactory& f : ElementFactories(type))
    sources.push_back(std::make_shared<FactoryDeviceSource>(category, std::move(f)));
  return sources;
}

}  // namespace

DeviceSources DeviceCatalog::DevicesIn(const CLSID& category) {
  if (auto fakes = FakesFor(category)) {
    DeviceSources sources;
    // FakesFor returned this call's own copy, so the devices can be moved out of it.
    for (std::size_t i = 0; i < fakes->size(); ++i)
      sources.push_back(std::make_shared<FakeDeviceSource>(category, std::move((*fakes)[i]), i));
    return sources;
  }
  if (category == CLSID_VideoInputDeviceCategory) return MonitorDevices(category, "Video/Source");
  if (category == CLSID_AudioInputDeviceCategory) return MonitorDevices(category, "Audio/Source");
  if (category == CLSID_AudioRendererCategory) return MonitorDevices(category, "Audio/Sink");
  if (category == CLSID_VideoCompressorCategory) return Factories(category, GST_ELEMENT_FACTORY_TYPE_VIDEO_ENCODER);
  if (category == CLSID_AudioCompressorCategory) return Factories(category, GST_ELEMENT_FACTORY_TYPE_AUDIO_ENCODER);
  if (category == CLSID_LegacyAmFilterCategory) return Factories(category, 0);
  return {};
}

HRESULT DeviceCatalog::CreateFilter(const DeviceOrigin& origin, ComPtr<Filter>* filter) {
  DeviceSources sources = DevicesIn(origin.category);
  // Display names are tried over the whole list before friendly names: of two cameras both called
  // "Cam", a saved display name picks its own, and only without a match does the first "Cam" win.
  // A matched device that cannot make its filter returns its failure; no other is tried.
  if (!origin.displayName.empty())
    for (auto& source : sources)
      if (source->DisplayName() == origin.displayName) return source->CreateFilter(filter);
  for (auto& source : sources)
    if (source->FriendlyName() == origin.friendlyName) return source->CreateFilter(filter);
  return VFW_E_NOT_FOUND;
}

// One counter serves every category; the id tells apart scopes that overlap on the same category.
unsigned long DeviceCatalog::PushFakes(const CLSID& category, std::vector<FakeDevice> devices) {
  Fakes& fakes = TheFakes();
  std::lock_guard guard(fakes.lock);
  unsigned long id = fakes.nextId++;
  fakes.scopes.push_back({category, id, std::move(devices)});
  return id;
}

// Removes by id rather than from the end, so scopes may close in any order: with 1 and 2 open,
// popping 1 leaves 2 in force. An id that is not found changes nothing.
void DeviceCatalog::PopFakes(const CLSID& category, unsigned long id) {
  Fakes& fakes = TheFakes();
  std::lock_guard guard(fakes.lock);
  std::erase_if(fakes.scopes, [&](const FakeScope& scope) { return scope.category == category && scope.id == id; });
}

}  // namespace tessoma::dshow
