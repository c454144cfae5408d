// Handle: the owning reference to one GStreamer or GLib object, one traits struct per C type.
// Construction says whose reference it is: Adopt() takes one that is already ours, Ref()
// takes a new one (for GstObject that is gst_object_ref_sink, so floating results of
// factories are sunk the same way everywhere). Same thread rules as the object held.
#pragma once
#include <gst/gst.h>

#include <cstddef>
#include <utility>

namespace tessoma::gst {

template <typename T, typename Traits>
class Handle {
 public:
  using element_type = T;

  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(const Handle& o)
    requires Traits::kCounted
      : p_(o.p_ ? Traits::Ref(o.p_) : nullptr) {}
  Handle(Handle&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ~Handle() { reset(); }

  Handle& operator=(const Handle& o)
    requires Traits::kCounted
  {
    Handle(o).swap(*this);
    return *this;
  }
  Handle& operator=(Handle&& o) noexcept {
    Handle(std::move(o)).swap(*this);
    return *this;
  }
  Handle& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  // The reference is already ours (a "transfer full" result).
  [[nodiscard]] static Handle Adopt(T* p) {
    Handle h;
    h.p_ = p;
    return h;
  }
  // Takes a reference of our own on a borrowed or floating object.
  [[nodiscard]] static Handle Ref(T* p)
    requires Traits::kCounted
  {
    Handle h;
    h.p_ = p ? Traits::Ref(p) : nullptr;
    return h;
  }

  void reset() {
    if (T* p = std::exchange(p_, nullptr)) Traits::Unref(p);
  }
  [[nodiscard]] T* release() { return std::exchange(p_, nullptr); }
  // Frees what is held and hands out the address for a "transfer full" out-parameter.
  T** put() {
    reset();
    return &p_;
  }
  void swap(Handle& o) noexcept { std::swap(p_, o.p_); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  friend bool operator==(const Handle& a, const Handle& b) { return a.p_ == b.p_; }

 private:
  T* p_ = nullptr;
};

// GstObject and everything derived from it (elements, pads, buses, devices, factories).
template <typename T>
struct ObjectTraits {
  static constexpr bool kCounted = true;
  static T* Ref(T* p) { return static_cast<T*>(gst_object_ref_sink(p)); }
  static void Unref(T* p) { gst_object_unref(p); }
};

// Plain GObjects that are not GstObjects.
template <typename T>
struct GObjectTraits {
  static constexpr bool kCounted = true;
  static T* Ref(T* p) { return static_cast<T*>(g_object_ref_sink(p)); }
  static void Unref(T* p) { g_object_unref(p); }
};

// GstMiniObject kinds: caps, samples, buffers, messages, events.
template <typename T>
struct MiniObjectTraits {
  static constexpr bool kCounted = true;
  static T* Ref(T* p) { return reinterpret_cast<T*>(gst_mini_object_ref(GST_MINI_OBJECT_CAST(p))); }
  static void Unref(T* p) { gst_mini_object_unref(GST_MINI_OBJECT_CAST(p)); }
};

struct ErrorTraits {
  static constexpr bool kCounted = false;
  static void Unref(GError* p) { g_error_free(p); }
};

// Blocks that GLib hands over to be released with g_free (strings, arrays).
template <typename T>
struct GFreeTraits {
  static constexpr bool kCounted = false;
  static void Unref(T* p) { g_free(p); }
};

struct ChecksumTraits {
  static constexpr bool kCounted = false;
  static void Unref(GChecksum* p) { g_checksum_free(p); }
};

struct StructureTraits {
  static constexpr bool kCounted = false;
  static void Unref(GstStructure* p) { gst_structure_free(p); }
};

// A GList of GstPluginFeature references (registry and factory listings).
struct FeatureListTraits {
  static constexpr bool kCounted = false;
  static void Unref(GList* p) { gst_plugin_feature_list_free(p); }
};

// A GList of GstDevice references (device monitor listings).
struct DeviceListTraits {
  static constexpr bool kCounted = false;
  static void Unref(GList* p) { g_list_free_full(p, gst_object_unref); }
};

using Object = Handle<GstObject, ObjectTraits<GstObject>>;
using Element = Handle<GstElement, ObjectTraits<GstElement>>;
using Pad = Handle<GstPad, ObjectTraits<GstPad>>;
using Bus = Handle<GstBus, ObjectTraits<GstBus>>;
using ElementFactory = Handle<GstElementFactory, ObjectTraits<GstElementFactory>>;
using PadTemplate = Handle<GstPadTemplate, ObjectTraits<GstPadTemplate>>;
using DeviceMonitor = Handle<GstDeviceMonitor, ObjectTraits<GstDeviceMonitor>>;
using Device = Handle<GstDevice, ObjectTraits<GstDevice>>;
using Caps = Handle<GstCaps, MiniObjectTraits<GstCaps>>;
using Sample = Handle<GstSample, MiniObjectTraits<GstSample>>;
using Buffer = Handle<GstBuffer, MiniObjectTraits<GstBuffer>>;
using Message = Handle<GstMessage, MiniObjectTraits<GstMessage>>;
using Error = Handle<GError, ErrorTraits>;
using String = Handle<gchar, GFreeTraits<gchar>>;
using ParamSpecArray = Handle<GParamSpec*, GFreeTraits<GParamSpec*>>;
using Checksum = Handle<GChecksum, ChecksumTraits>;
using Structure = Handle<GstStructure, StructureTraits>;
using FeatureList = Handle<GList, FeatureListTraits>;
using DeviceList = Handle<GList, DeviceListTraits>;

}  // namespace tessoma::gst
