#include "platform/dshow/gstreamer/fake_device_source.h"

#include <string>

#include "platform/com/text.h"
#include "platform/dshow.h"
#include "platform/dshow/gstreamer/filter.h"
#include "platform/gst/handle.h"

namespace tessoma::dshow {

FakeDeviceSource::FakeDeviceSource(const CLSID& category, FakeDevice device, std::size_t position)
    : DeviceSource(category), device_(std::move(device)), position_(position) {}

std::u16string FakeDeviceSource::DisplayName() const {
  // The position keeps devices of one name apart: "Cam" at position 2 gives "@device:test:2:Cam".
  return u"@device:test:" + FromUtf8(std::to_string(position_)) + u":" + device_.name;
}

CLSID FakeDeviceSource::ClassId() const { return FilterClassIdForFactory(u"videotestsrc"); }

HRESULT FakeDeviceSource::CreateFilter(ComPtr<Filter>* filter) const {
  if (!device_.bindsToFilter) return E_FAIL;
  gst::Element bin = gst::Element::Ref(gst_bin_new(nullptr));
  // One caps object serves all pins, so they share the device's size and 30 frames per second.
  gst::Caps format = gst::Caps::Adopt(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "YUY2", "width",
                                                          G_TYPE_INT, device_.width, "height", G_TYPE_INT,
                                                          device_.height, "framerate", GST_TYPE_FRACTION, 30, 1, nullptr));
  for (const std::u16string& pinName : device_.outputPins) {
    // A live source in a camera's usual format; a valve that drops every buffer (but lets the
    // format through) makes a camera that never delivers.
    gst::Element source = gst::Element::Ref(gst_element_factory_make("videotestsrc", nullptr));
    gst::Element capsFilter = gst::Element::Ref(gst_element_factory_make("capsfilter", nullptr));
    gst::Element valve = gst::Element::Ref(gst_element_factory_make("valve", nullptr));
    // A missing plugin shows up as a null element; returning here drops the partly built bin and
    // leaves *filter unset.
    if (!source || !capsFilter || !valve) return E_FAIL;
    g_object_set(source.get(), "is-live", TRUE, nullptr);
    gst_util_set_object_arg(G_OBJECT(source.get()), "pattern", device_.pattern.c_str());
    g_object_set(capsFilter.get(), "caps", format.get(), nullptr);
    if (!device_.deliversFrames) {
      g_object_set(valve.get(), "drop", TRUE, nullptr);
      gst_util_set_object_arg(G_OBJECT(valve.get()), "drop-mode", "forward-sticky-events");
    }
    // The elements go into the bin before they are linked, since linking expects them to share a
    // parent.
    gst_bin_add_many(GST_BIN(bin.get()), source.get(), capsFilter.get(), valve.get(), nullptr);
    if (!gst_element_link_many(source.get(), capsFilter.get(), valve.get(), nullptr)) return E_FAIL;
    gst::Pad inner = gst::Pad::Adopt(gst_element_get_static_pad(valve.get(), "src"));
    // The ghost pad makes the valve's output a pad of the bin itself, which is where Filter::Pins
    // looks.
    gst_element_add_pad(bin.get(), gst_ghost_pad_new(ToUtf8(pinName).c_str(), inner.get()));
  }
  *filter =
      Filter::Create(std::move(bin), device_.name, DeviceOrigin{Category(), device_.name, DisplayName(), ClassId()});
  return *filter ? S_OK : E_FAIL;
}

}  // namespace tessoma::dshow
