// RegisterDShowClasses and the class identifiers of element factories.
#include <gst/gst.h>

#include <cstring>
#include <mutex>

#include "platform/com/text.h"
#include "platform/dshow.h"
#include "platform/dshow/gstreamer/device_enumerator.h"
#include "platform/dshow/gstreamer/element_factories.h"
#include "platform/dshow/gstreamer/filter.h"
#include "platform/dshow/gstreamer/filter_graph.h"
#include "platform/dshow/gstreamer/renderer_element.h"
#include "platform/gst/handle.h"

namespace tessoma {

namespace {

// The namespace of the name-based identifiers of element factories.
constexpr GUID kFactoryNamespace = GUID::Parse("{3F6A1C2E-8B47-4E0D-A9C5-71D2E4B08F36}");

void ToBytes(const GUID& g, std::uint8_t out[16]) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(g.Data1 >> (24 - 8 * i));
  out[4] = static_cast<std::uint8_t>(g.Data2 >> 8);
  out[5] = static_cast<std::uint8_t>(g.Data2);
  out[6] = static_cast<std::uint8_t>(g.Data3 >> 8);
  out[7] = static_cast<std::uint8_t>(g.Data3);
  std::memcpy(out + 8, g.Data4.data(), 8);
}

// The element factory whose identifier this is, if any.
gst::ElementFactory FactoryWithClassId(const CLSID& clsid) {
  for (gst::ElementFactory& f : dshow::ElementFactories())
    if (FilterClassIdForFactory(FromUtf8(GST_OBJECT_NAME(f.get()))) == clsid) return std::move(f);
  return nullptr;
}

}  // namespace

CLSID FilterClassIdForFactory(std::u16string_view factoryName) {
  // RFC 4122 version 5: SHA-1 over the namespace and the name.
  std::uint8_t ns[16];
  ToBytes(kFactoryNamespace, ns);
  std::string name = ToUtf8(factoryName);
  gst::Checksum sha1 = gst::Checksum::Adopt(g_checksum_new(G_CHECKSUM_SHA1));
  g_checksum_update(sha1.get(), ns, sizeof ns);
  g_checksum_update(sha1.get(), reinterpret_cast<const guchar*>(name.data()), static_cast<gssize>(name.size()));
  std::uint8_t digest[20];
  gsize length = sizeof digest;
  g_checksum_get_digest(sha1.get(), digest, &length);
  digest[6] = static_cast<std::uint8_t>((digest[6] & 0x0F) | 0x50);
  digest[8] = static_cast<std::uint8_t>((digest[8] & 0x3F) | 0x80);
  GUID g;
  g.Data1 = (std::uint32_t{digest[0]} << 24) | (std::uint32_t{digest[1]} << 16) | (std::uint32_t{digest[2]} << 8) |
            digest[3];
  g.Data2 = static_cast<std::uint16_t>((digest[4] << 8) | digest[5]);
  g.Data3 = static_cast<std::uint16_t>((digest[6] << 8) | digest[7]);
  std::memcpy(g.Data4.data(), digest + 8, 8);
  return g;
}

void RegisterDShowClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    dshow::RegisterRendererElement();
    CoRegisterClass(CLSID_FilterGraph, &dshow::FilterGraph::CreateInstance);
    CoRegisterClass(CLSID_SystemDeviceEnum, &dshow::DeviceEnumerator::CreateInstance);
    CoAddClassResolver([](const CLSID& clsid) -> std::optional<ClassFactoryFn> {
      gst::ElementFactory factory = FactoryWithClassId(clsid);
      if (!factory) return std::nullopt;
      return ClassFactoryFn([factory](const IID& riid, void** ppv) -> HRESULT {
        ComPtr<dshow::Filter> filter = dshow::Filter::FromFactory(factory.get());
        if (!filter) return E_FAIL;
        return filter->QueryInterface(riid, ppv);
      });
    });
  });
}

}  // namespace tessoma
