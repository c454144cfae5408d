// RegisterDShowClasses and the class identifiers of element factories.
#include <gst/gst.h>

#include <cstring>
#include <mutex>

#include "platform/com/text.h"
#include "platform/dshow.h"
#include "platform/dshow/gstreamer/device_enumerator.h"
#include "platform/dshow/gstreamer/element_factories.h"
#include "platform/dshow/gstreamer/element_property_page.h"
#include "platform/dshow/gstreamer/filter.h"
#include "platform/dshow/gstreamer/filter_graph.h"
#include "platform/dshow/gstreamer/pin_property_page.h"
#include "platform/dshow/gstreamer/renderer_element.h"
#include "platform/gst/handle.h"

namespace tessoma {

namespace {

// The namespace of the name-based identifiers of element factories.
constexpr GUID kFactoryNamespace = GUID::Parse("{3F6A1C2E-8B47-4E0D-A9C5-71D2E4B08F36}");

// The element factory whose identifier this is, if any.
gst::ElementFactory FactoryWithClassId(const CLSID& clsid) {
  // The identifier cannot be turned back into a name, so it is computed again for each factory
  // until one matches. A miss walks the whole list.
  for (gst::ElementFactory& f : dshow::ElementFactories())
    if (FilterClassIdForFactory(FromUtf8(GST_OBJECT_NAME(f.get()))) == clsid) return std::move(f);
  return nullptr;
}

}  // namespace

// The same name gives the same identifier, so none needs storing. Changing the namespace GUID or
// the text encoding would change the identifiers of the factories.
CLSID FilterClassIdForFactory(std::u16string_view factoryName) {
  return NameBasedGuid(kFactoryNamespace, ToUtf8(factoryName));
}

void RegisterDShowClasses() {
  static std::once_flag once;
  // Later calls fall through, so code that needs the classes can call this each time.
  std::call_once(once, [] {
    // GStreamer must be up before the renderer element is registered.
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    dshow::RegisterRendererElement();
    CoRegisterClass(CLSID_FilterGraph, &dshow::FilterGraph::CreateInstance);
    CoRegisterClass(CLSID_SystemDeviceEnum, &dshow::DeviceEnumerator::CreateInstance);
    CoRegisterClass(CLSID_ElementPropertyPage, &dshow::ElementPropertyPage::CreateInstance);
    CoRegisterClass(CLSID_PinPropertyPage, &dshow::PinPropertyPage::CreateInstance);
    // Answers for element factories, which have no fixed entry of their own; nullopt means the
    // identifier is not one of theirs.
    CoAddClassResolver([](const CLSID& clsid) -> std::optional<ClassFactoryFn> {
      gst::ElementFactory factory = FactoryWithClassId(clsid);
      if (!factory) return std::nullopt;
      // The captured handle keeps the factory alive for as long as the class function exists.
      return ClassFactoryFn([factory](const IID& riid, void** ppv) -> HRESULT {
        ComPtr<dshow::Filter> filter = dshow::Filter::FromFactory(factory.get());
        if (!filter) return E_FAIL;
        // The local reference ends on return, so the caller's is the one left; if the interface is
        // refused, the new filter is released.
        return filter->QueryInterface(riid, ppv);
      });
    });
  });
}

}  // namespace tessoma
