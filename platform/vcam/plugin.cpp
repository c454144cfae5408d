// GST_PLUGIN_DEFINE names the package through this macro.
#define PACKAGE "tessoma"

#include <gst/gst.h>

#include "platform/vcam/provider.h"
#include "platform/vcam/vcamsrc.h"

// Both registrations run even if the first fails, because &= does not short-circuit; the result is
// TRUE when both succeed. Devices later create the source by its registered name.
static gboolean plugin_init(GstPlugin* plugin) {
  gboolean ok = GST_ELEMENT_REGISTER(tessomavcamsrc, plugin);
  ok &= GST_DEVICE_PROVIDER_REGISTER(tessomavcamdeviceprovider, plugin);
  return ok;
}

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, tessomavcam,
                  "Virtual camera for machines without a webcam", plugin_init, "0.1",
                  "Proprietary", PACKAGE, "Tessoma")
