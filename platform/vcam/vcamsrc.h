// tessomavcamsrc: live source that behaves like a webcam without needing one.
#pragma once

#include <gst/base/gstpushsrc.h>
#include <gst/gst.h>

G_BEGIN_DECLS

#define TESSOMA_TYPE_VCAM_SRC (tessoma_vcam_src_get_type())
G_DECLARE_FINAL_TYPE(TessomaVcamSrc, tessoma_vcam_src, TESSOMA, VCAM_SRC, GstPushSrc)

// What the camera can deliver, in a webcam's order of preference (raw formats, then MJPEG). (transfer full)
GstCaps* tessoma_vcam_caps(void);

GST_ELEMENT_REGISTER_DECLARE(tessomavcamsrc);

G_END_DECLS
