// Handle traits for GLib's own kinds, shared by the libraries built on it (GStreamer, libgsf):
// GObjects, GErrors and blocks released with g_free. Same thread rules as the object held.
#pragma once
#include <glib-object.h>

#include "platform/handle/handle.h"

namespace tessoma::glib {

// Plain GObjects (for a GstObject use gst::ObjectTraits, whose Ref sinks the GStreamer way).
template <typename T>
struct ObjectTraits : PointerTraits<T> {
  static T* Ref(T* p) { return static_cast<T*>(g_object_ref_sink(p)); }
  static void Close(T* p) { g_object_unref(p); }
};

struct ErrorTraits : PointerTraits<GError> {
  static void Close(GError* p) { g_error_free(p); }
};

// Blocks that GLib hands over to be released with g_free (strings, arrays).
template <typename T>
struct FreeTraits : PointerTraits<T> {
  static void Close(T* p) { g_free(p); }
};

using Error = Handle<ErrorTraits>;
using String = Handle<FreeTraits<gchar>>;

}  // namespace tessoma::glib
