/*
 * Presents a GstDevice as a DeviceSource that can be named, asked for properties and turned into a
 * filter. The names are read from the device at each call, and DisplayName builds on Path with
 * FriendlyName as its fallback. CreateFilter wraps the device's element in a bin with one ghost
 * pad and gives the filter a DeviceOrigin, whose category and names GraphArchive writes to a saved
 * graph.
 */
#include "platform/dshow/gstreamer/gst_device_source.h"

#include "platform/com/text.h"
#include "platform/dshow.h"
#include "platform/dshow/gstreamer/filter.h"
#include "platform/dshow/gstreamer/out_params.h"

namespace tessoma::dshow {

namespace {
constexpr char kCapturePinName[] = "Capture";
constexpr char kAudioRendererPinName[] = "Audio Input pin (rendered)";

// The class of the filter made from the element's factory.
CLSID ClassOf(GstElement* element) {
  GstElementFactory* factory = element ? gst_element_get_factory(element) : nullptr;
  return factory ? FilterClassIdForFactory(FromGst(GST_OBJECT_NAME(factory))) : GUID_NULL;
}
}  // namespace

GstDeviceSource::GstDeviceSource(const CLSID& category, gst::Device device)
    : DeviceSource(category), device_(std::move(device)) {}

std::u16string GstDeviceSource::FriendlyName() const {
  gst::String name = gst::String::Adopt(gst_device_get_display_name(device_.get()));
  return FromGst(name.get());
}

std::optional<std::u16string> GstDeviceSource::Path() const {
  gst::Structure props = gst::Structure::Adopt(gst_device_get_properties(device_.get()));
  if (!props) return std::nullopt;
  // The first key that holds a string wins, so a device with both api.v4l2.path and node.name is
  // known by the former.
  for (const char* key : {"device.path", "api.v4l2.path", "object.path", "node.name"})
    if (const char* value = gst_structure_get_string(props.get(), key)) return FromGst(value);
  return std::nullopt;
}

std::u16string GstDeviceSource::DisplayName() const {
  gst::String klass = gst::String::Adopt(gst_device_get_device_class(device_.get()));
  // A device of class Video/Source at /dev/video0 gives @device:gst:Video/Source:/dev/video0.
  return u"@device:gst:" + FromGst(klass.get()) + u":" + Path().value_or(FriendlyName());
}

std::optional<std::u16string> GstDeviceSource::Property(std::u16string_view name) const {
  if (name == u"DevicePath") return Path();
  return DeviceSource::Property(name);
}

CLSID GstDeviceSource::ClassId() const {
  // The element the device makes tells its factory; making one is cheap and opens nothing.
  gst::Element element = gst::Element::Ref(gst_device_create_element(device_.get(), nullptr));
  return ClassOf(element.get());
}

HRESULT GstDeviceSource::CreateFilter(ComPtr<Filter>* filter) const {
  gst::Element element = gst::Element::Ref(gst_device_create_element(device_.get(), nullptr));
  if (!element) return E_FAIL;
  const bool isSource = gst_device_has_classes(device_.get(), "Source");
  gst::Pad target;
  // The object lock keeps the pad list still while its first pad is referenced; that reference
  // then outlasts the lock.
  GST_OBJECT_LOCK(element.get());
  GList* pads = isSource ? GST_ELEMENT(element.get())->srcpads : GST_ELEMENT(element.get())->sinkpads;
  if (pads) target = gst::Pad::Ref(GST_PAD(pads->data));
  GST_OBJECT_UNLOCK(element.get());
  if (!target) return E_FAIL;

  const CLSID classId = ClassOf(element.get());
  gst::Element bin = gst::Element::Ref(gst_bin_new(nullptr));
  gst_bin_add(GST_BIN(bin.get()), element.get());
  // The ghost pad gives the bin a pin name that depends only on the direction, whatever the
  // element calls its own pad.
  GstPad* ghost = gst_ghost_pad_new(isSource ? kCapturePinName : kAudioRendererPinName, target.get());
  gst_element_add_pad(bin.get(), ghost);
  *filter = Filter::Create(std::move(bin), FriendlyName(),
                           DeviceOrigin{Category(), FriendlyName(), DisplayName(), classId});
  return *filter ? S_OK : E_FAIL;
}

}  // namespace tessoma::dshow
