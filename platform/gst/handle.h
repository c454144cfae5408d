// Handle traits for GStreamer's objects, one struct per C type, and the handles built on them.
// For GstObject, Ref() is gst_object_ref_sink, so floating results of factories are sunk the
// same way everywhere. Same thread rules as the object held.
#pragma once
#include <gst/gst.h>

#include "platform/handle/glib.h"
#include "platform/handle/handle.h"

namespace tessoma::gst {

// GstObject and everything derived from it (elements, pads, buses, devices, factories).
template <typename T>
struct ObjectTraits : PointerTraits<T> {
  static T* Ref(T* p) { return static_cast<T*>(gst_object_ref_sink(p)); }
  static void Close(T* p) { gst_object_unref(p); }
};

// Plain GObjects that are not GstObjects.
template <typename T>
using GObjectTraits = glib::ObjectTraits<T>;

// GstMiniObject kinds: caps, samples, buffers, messages, events.
template <typename T>
struct MiniObjectTraits : PointerTraits<T> {
  static T* Ref(T* p) { return reinterpret_cast<T*>(gst_mini_object_ref(GST_MINI_OBJECT_CAST(p))); }
  static void Close(T* p) { gst_mini_object_unref(GST_MINI_OBJECT_CAST(p)); }
};

struct ChecksumTraits : PointerTraits<GChecksum> {
  static void Close(GChecksum* p) { g_checksum_free(p); }
};

struct StructureTraits : PointerTraits<GstStructure> {
  static void Close(GstStructure* p) { gst_structure_free(p); }
};

// A clock's single-shot or periodic entry.
struct ClockIdTraits {
  using Type = GstClockID;
  static constexpr Type Invalid() { return nullptr; }
  static void Close(Type id) { gst_clock_id_unref(id); }
};

struct IteratorTraits : PointerTraits<GstIterator> {
  static void Close(GstIterator* p) { gst_iterator_free(p); }
};

// A GList of GstPluginFeature references (registry and factory listings).
struct FeatureListTraits : PointerTraits<GList> {
  static void Close(GList* p) { gst_plugin_feature_list_free(p); }
};

// A GList of GstDevice references (device monitor listings).
struct DeviceListTraits : PointerTraits<GList> {
  static void Close(GList* p) { g_list_free_full(p, gst_object_unref); }
};

using Object = Handle<ObjectTraits<GstObject>>;
using Element = Handle<ObjectTraits<GstElement>>;
using Pad = Handle<ObjectTraits<GstPad>>;
using Bus = Handle<ObjectTraits<GstBus>>;
using ElementFactory = Handle<ObjectTraits<GstElementFactory>>;
using PadTemplate = Handle<ObjectTraits<GstPadTemplate>>;
using DeviceMonitor = Handle<ObjectTraits<GstDeviceMonitor>>;
using Device = Handle<ObjectTraits<GstDevice>>;
using Caps = Handle<MiniObjectTraits<GstCaps>>;
using Sample = Handle<MiniObjectTraits<GstSample>>;
using Buffer = Handle<MiniObjectTraits<GstBuffer>>;
using Message = Handle<MiniObjectTraits<GstMessage>>;
using Error = glib::Error;
using String = glib::String;
using ParamSpecArray = Handle<glib::FreeTraits<GParamSpec*>>;
using Iterator = Handle<IteratorTraits>;
using ClockId = Handle<ClockIdTraits>;
using Checksum = Handle<ChecksumTraits>;
using Structure = Handle<StructureTraits>;
using FeatureList = Handle<FeatureListTraits>;
using DeviceList = Handle<DeviceListTraits>;

}  // namespace tessoma::gst
