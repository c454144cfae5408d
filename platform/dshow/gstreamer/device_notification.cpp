#include "platform/dshow/device_notification.h"

#include <gst/gst.h>

#include <atomic>

#include "platform/dshow.h"
#include "platform/dshow/gstreamer/log.h"
#include "platform/dshow/uuids.h"
#include "platform/gst/handle.h"

namespace tessoma {

namespace {
const char* DeviceClassOf(const CLSID& category) {
  if (category == CLSID_VideoInputDeviceCategory) return "Video/Source";
  if (category == CLSID_AudioInputDeviceCategory) return "Audio/Source";
  if (category == CLSID_AudioRendererCategory) return "Audio/Sink";
  return nullptr;
}
}  // namespace

struct DeviceNotification::Impl {
  gst::DeviceMonitor monitor;
  gst::Bus bus;
  bool watching = false;
  std::atomic<std::uint64_t> changes{0};

  // On the provider's thread that posts; counts and drops the message. A sync handler
  // that drops a message owns it: the bus does not unref it (the message would keep its
  // device, and the device its caps, forever).
  static GstBusSyncReply OnMessage(GstBus*, GstMessage* message, gpointer data) {
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_DEVICE_ADDED || type == GST_MESSAGE_DEVICE_REMOVED || type == GST_MESSAGE_DEVICE_CHANGED)
      static_cast<Impl*>(data)->changes.fetch_add(1, std::memory_order_relaxed);
    gst_message_unref(message);
    return GST_BUS_DROP;
  }
};

DeviceNotification::DeviceNotification(const CLSID& category) : impl_(std::make_unique<Impl>()) {
  const char* deviceClass = DeviceClassOf(category);
  if (!deviceClass) return;
  RegisterDShowClasses();  // GStreamer started
  impl_->monitor = gst::DeviceMonitor::Adopt(gst_device_monitor_new());
  gst_device_monitor_add_filter(impl_->monitor.get(), deviceClass, nullptr);
  impl_->bus = gst::Bus::Adopt(gst_device_monitor_get_bus(impl_->monitor.get()));
  gst_bus_set_sync_handler(impl_->bus.get(), &Impl::OnMessage, impl_.get(), nullptr);
  impl_->watching = gst_device_monitor_start(impl_->monitor.get());
  if (!impl_->watching) dshow::Log(dshow::LogLevel::kWarning, "the device monitor cannot watch %s devices", deviceClass);
}

DeviceNotification::~DeviceNotification() {
  if (!impl_->monitor) return;
  // Stopping ends the providers' watch threads; then no message can come any more.
  if (impl_->watching) gst_device_monitor_stop(impl_->monitor.get());
  gst_bus_set_sync_handler(impl_->bus.get(), nullptr, nullptr, nullptr);
}

std::uint64_t DeviceNotification::Changes() const { return impl_->changes.load(std::memory_order_relaxed); }

bool DeviceNotification::Watching() const { return impl_->watching; }

}  // namespace tessoma
