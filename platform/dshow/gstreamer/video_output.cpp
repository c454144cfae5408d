/*
 * Holds the process-wide choices of whether and with which sink renderers draw. The switch is
 * atomic and the override string has a lock, so either may be set from another thread. A change
 * does not reach renderers already built.
 */
#include "platform/dshow/gstreamer/video_output.h"

#include <gst/gst.h>

#include <atomic>
#include <mutex>

#include "platform/dshow.h"
#include "platform/dshow/gstreamer/native_video_window.h"
#include "platform/gst/handle.h"

namespace tessoma {

namespace {
std::atomic<bool> offscreen{false};
std::mutex overrideLock;
std::string sinkOverride;

bool Installed(const char* factory) {
  // The lookup returns a reference of the caller's own, which Adopt releases after the test.
  return static_cast<bool>(gst::ElementFactory::Adopt(gst_element_factory_find(factory)));
}
}  // namespace

void SetVideoRenderingOffscreen(bool value) { offscreen = value; }

namespace dshow {

bool RenderingOffscreen() { return offscreen; }

std::string ChooseWindowSink(const NativeVideoWindow& window) {
  {
    std::lock_guard guard(overrideLock);
    // An override is returned without checking that it is installed.
    if (!sinkOverride.empty()) return sinkOverride;
  }
  // GL on a software rasterizer costs several times what scaling and a shared-memory put do.
  if (window.HasDirectRendering() && Installed("glimagesink")) return "glimagesink";
  if (Installed("ximagesink")) return "ximagesink";
  return {};
}

void OverrideWindowSink(std::string factory) {
  std::lock_guard guard(overrideLock);
  sinkOverride = std::move(factory);
}

}  // namespace dshow
}  // namespace tessoma
