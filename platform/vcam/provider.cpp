/*
 * Lists the virtual camera to GStreamer, either once through probe or continuously between start
 * and stop. While monitoring, a watcher thread checks the unplugged switch about every 100 ms and
 * sync_presence compares it with `listed`, so a device is added or removed just when the state
 * changes. stop wakes and joins that thread before it drops `listed`, which is what lets `listed`
 * be used without the lock.
 */
#include "platform/vcam/provider.h"

#include <utility>

#include "platform/gst/handle.h"
#include "platform/vcam/control.h"
#include "platform/vcam/vcamsrc.h"

GST_DEBUG_CATEGORY_STATIC(vcamprovider_debug);
#define GST_CAT_DEFAULT vcamprovider_debug

namespace vcam = tessoma::vcam;

namespace {
// How often a monitoring provider looks for the camera being plugged or unplugged.
constexpr gint64 kPollIntervalUs = 100 * G_TIME_SPAN_MILLISECOND;
}  // namespace

struct _TessomaVcamDevice {
  GstDevice parent;
};

G_DEFINE_TYPE(TessomaVcamDevice, tessoma_vcam_device, GST_TYPE_DEVICE)

static GstElement* tessoma_vcam_device_create_element(GstDevice* device, const gchar* name) {
  // Looks the source up by name, so this text must match the name the element is registered under.
  // The result is null if no such factory is found.
  return gst_element_factory_make("tessomavcamsrc", name);
}

static void tessoma_vcam_device_class_init(TessomaVcamDeviceClass* klass) {
  GST_DEVICE_CLASS(klass)->create_element = tessoma_vcam_device_create_element;
}

static void tessoma_vcam_device_init(TessomaVcamDevice*) {}

// (transfer floating)
static GstDevice* new_device() {
  // The handles release these caps and this structure on return; the device keeps its own hold on
  // what its properties need.
  auto caps = tessoma::gst::Caps::Adopt(tessoma_vcam_caps());
  auto props = tessoma::gst::Structure::Adopt(
      gst_structure_new("tessoma-vcam-properties", "device.api", G_TYPE_STRING, "tessoma-vcam", nullptr));
  return static_cast<GstDevice*>(g_object_new(TESSOMA_TYPE_VCAM_DEVICE, "display-name", vcam::kDeviceName,
                                              "device-class", "Video/Source", "caps", caps.get(), "properties",
                                              props.get(), nullptr));
}

struct _TessomaVcamDeviceProvider {
  GstDeviceProvider parent;

  // Monitoring state, guarded by lock.
  GMutex lock;
  // Signalled by stop, so that the watcher need not sleep out its interval.
  GCond wake;
  GThread* watcher;
  gboolean stopping;
  GstDevice* listed;  // our ref to the device while it is announced
};

G_DEFINE_TYPE(TessomaVcamDeviceProvider, tessoma_vcam_device_provider, GST_TYPE_DEVICE_PROVIDER)
GST_DEVICE_PROVIDER_REGISTER_DEFINE(tessomavcamdeviceprovider, "tessomavcamdeviceprovider",
                                    GST_RANK_PRIMARY, TESSOMA_TYPE_VCAM_DEVICE_PROVIDER)

static GList* tessoma_vcam_device_provider_probe(GstDeviceProvider*) {
  if (vcam::is_unplugged()) return nullptr;
  // Sinking the floating reference gives the list a real one, which passes to the caller along
  // with the list. This device is separate from `listed`.
  return g_list_append(nullptr, gst_object_ref_sink(new_device()));
}

// Announces the camera appearing or vanishing. Called with no lock held; only the
// watcher thread (and start, before it exists) changes `listed`.
static void sync_presence(TessomaVcamDeviceProvider* self) {
  const bool present = !vcam::is_unplugged();
  if (present && !self->listed) {
    GstDevice* device = new_device();
    // gst_object_ref leaves the device floating, so device_add can still take over the floating
    // reference while `listed` holds a second one.
    self->listed = GST_DEVICE(gst_object_ref(device));
    gst_device_provider_device_add(GST_DEVICE_PROVIDER(self), device);
  } else if (!present && self->listed) {
    // Clears `listed` and moves its reference into the handle, which keeps the device alive until
    // the removal has been announced.
    auto device = tessoma::gst::Device::Adopt(std::exchange(self->listed, nullptr));
    gst_device_provider_device_remove(GST_DEVICE_PROVIDER(self), device.get());
  }
}

static gpointer watch(gpointer data) {
  auto* self = static_cast<TessomaVcamDeviceProvider*>(data);
  g_mutex_lock(&self->lock);
  while (!self->stopping) {
    // An absolute time set once per round, so a spurious wakeup goes back to waiting for the same
    // deadline and does not lengthen the interval.
    const gint64 deadline = g_get_monotonic_time() + kPollIntervalUs;
    while (!self->stopping && g_cond_wait_until(&self->wake, &self->lock, deadline)) {
    }
    if (self->stopping) break;
    // Announcing runs without the lock, so stop can set its flag meanwhile. The lock is taken
    // again before `stopping` is tested.
    g_mutex_unlock(&self->lock);
    sync_presence(self);
    g_mutex_lock(&self->lock);
  }
  g_mutex_unlock(&self->lock);
  return nullptr;
}

static gboolean tessoma_vcam_device_provider_start(GstDeviceProvider* provider) {
  auto* self = TESSOMA_VCAM_DEVICE_PROVIDER(provider);
  // Runs before the watcher exists, so a camera that is present is already announced when start
  // returns and nothing else touches `listed`.
  sync_presence(self);
  // An earlier stop leaves this TRUE, and a new watcher would then quit at once.
  self->stopping = FALSE;
  self->watcher = g_thread_new("tessoma-vcam-watch", watch, self);
  return TRUE;
}

static void tessoma_vcam_device_provider_stop(GstDeviceProvider* provider) {
  auto* self = TESSOMA_VCAM_DEVICE_PROVIDER(provider);
  g_mutex_lock(&self->lock);
  // Set under the lock, so the change cannot slip in between the watcher's test and its wait and
  // lose the signal.
  self->stopping = TRUE;
  g_cond_signal(&self->wake);
  g_mutex_unlock(&self->lock);
  // The lock must be free here, as the watcher needs it to leave its loop. After the join no other
  // thread changes `listed`.
  g_thread_join(self->watcher);
  self->watcher = nullptr;
  // The base class forgets its announced devices itself.
  gst_clear_object(&self->listed);
}

static void tessoma_vcam_device_provider_finalize(GObject* object) {
  auto* self = TESSOMA_VCAM_DEVICE_PROVIDER(object);
  gst_clear_object(&self->listed);
  g_mutex_clear(&self->lock);
  g_cond_clear(&self->wake);
  // The parent's finalize goes last, once this type's own fields are released.
  G_OBJECT_CLASS(tessoma_vcam_device_provider_parent_class)->finalize(object);
}

static void tessoma_vcam_device_provider_class_init(TessomaVcamDeviceProviderClass* klass) {
  GST_DEBUG_CATEGORY_INIT(vcamprovider_debug, "tessomavcamdeviceprovider", 0,
                          "Tessoma virtual camera device provider");
  G_OBJECT_CLASS(klass)->finalize = tessoma_vcam_device_provider_finalize;
  auto* provider_class = GST_DEVICE_PROVIDER_CLASS(klass);
  provider_class->probe = tessoma_vcam_device_provider_probe;
  provider_class->start = tessoma_vcam_device_provider_start;
  provider_class->stop = tessoma_vcam_device_provider_stop;
  gst_device_provider_class_set_static_metadata(provider_class, "Tessoma virtual camera provider",
                                                "Source/Video",
                                                "Lists the Tessoma virtual camera",
                                                "Tessoma developers");
}

// GObject hands over zeroed memory, so `watcher` and `listed` start as null and just the lock and
// condition need setting up.
static void tessoma_vcam_device_provider_init(TessomaVcamDeviceProvider* self) {
  g_mutex_init(&self->lock);
  g_cond_init(&self->wake);
}
