/*
 * Presents an element factory as a device whose names and class come from the factory and whose
 * filter wraps a newly created element.
 */
#include "platform/dshow/gstreamer/factory_device_source.h"

#include "platform/dshow.h"
#include "platform/dshow/gstreamer/filter.h"
#include "platform/dshow/gstreamer/out_params.h"

namespace tessoma::dshow {

FactoryDeviceSource::FactoryDeviceSource(const CLSID& category, gst::ElementFactory factory)
    : DeviceSource(category), factory_(std::move(factory)) {}

std::u16string FactoryDeviceSource::FriendlyName() const {
  return FromGst(gst_element_factory_get_metadata(factory_.get(), GST_ELEMENT_METADATA_LONGNAME));
}

std::u16string FactoryDeviceSource::DisplayName() const {
  return u"@device:sw:" + StringFromGUID(Category()) + u"\\" + FromGst(GST_OBJECT_NAME(factory_.get()));
}

// Filter::GetClassID derives its answer from the factory name in the same way, so device and
// filter agree.
CLSID FactoryDeviceSource::ClassId() const { return FilterClassIdForFactory(FromGst(GST_OBJECT_NAME(factory_.get()))); }

HRESULT FactoryDeviceSource::CreateFilter(ComPtr<Filter>* filter) const {
  *filter = Filter::FromFactory(factory_.get());
  // The handle is empty when the factory could not create its element.
  return *filter ? S_OK : E_FAIL;
}

}  // namespace tessoma::dshow
