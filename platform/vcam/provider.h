// Device provider: lists the virtual camera the way a camera subsystem lists webcams,
// including it going away and coming back while monitored. Local references are held by the
// platform's handle; the GObject instance structs keep raw pointers, as GObject constructs
// them without C++ constructors.
#pragma once

#include <gst/gst.h>

G_BEGIN_DECLS

#define TESSOMA_TYPE_VCAM_DEVICE (tessoma_vcam_device_get_type())
G_DECLARE_FINAL_TYPE(TessomaVcamDevice, tessoma_vcam_device, TESSOMA, VCAM_DEVICE, GstDevice)

#define TESSOMA_TYPE_VCAM_DEVICE_PROVIDER (tessoma_vcam_device_provider_get_type())
G_DECLARE_FINAL_TYPE(TessomaVcamDeviceProvider, tessoma_vcam_device_provider, TESSOMA,
                     VCAM_DEVICE_PROVIDER, GstDeviceProvider)

GST_DEVICE_PROVIDER_REGISTER_DECLARE(tessomavcamdeviceprovider);

G_END_DECLS
