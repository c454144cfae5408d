// 200 runs of a camera's whole life on the virtual camera, one camera object throughout and
// a new graph each run: no crash, no sanitizer report, no GDI handle left, and no growth in
// live GStreamer objects. Slow (15 s; a minute under the sanitizers); the test command runs
// it again in the sanitizer build, selected by its name.
#include <gtest/gtest.h>
#include <gst/gst.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "platform/gdi.h"
#include "support/CameraFixture.h"
#include "support/VirtualCameraState.h"

namespace tessoma {
namespace {

using Clock = std::chrono::steady_clock;
using ObjectCounts = std::map<std::string, int>;

constexpr int kCycles = 200;
constexpr int kWarmUpCycles = 5;
constexpr int kSlack = 4;  // objects of one type that may differ without being a leak

class ReliabilityTest : public CameraFixture {
 protected:
  static void SetUpTestSuite() {
    // The leaks tracer keeps the set of live objects; it has to be asked for before
    // GStreamer starts, which the graph service does on registration.
    if (!gst_is_initialized() && !std::getenv("GST_TRACERS")) ::setenv("GST_TRACERS", "leaks", 1);
    CameraFixture::SetUpTestSuite();
  }

  using TracerRef = std::unique_ptr<GstTracer, decltype(&gst_object_unref)>;
  static TracerRef LeaksTracer() {
    GstTracer* found = nullptr;
    GList* tracers = gst_tracing_get_active_tracers();
    for (GList* l = tracers; l; l = l->next)
      if (!found && g_str_equal(G_OBJECT_TYPE_NAME(l->data), "GstLeaksTracer"))
        found = GST_TRACER(gst_object_ref(l->data));
    g_list_free_full(tracers, gst_object_unref);
    return TracerRef(found, &gst_object_unref);
  }

  // The GStreamer objects (elements, pads, buffers, caps, ...) made and destroyed since the
  // last checkpoint. (The tracer's list of live objects cannot be used while the program
  // goes on: it hands the objects over without a reference.)
  struct Activity {
    int created = 0;
    int destroyed = 0;
    ObjectCounts net;  // per type name: made less destroyed
  };
  static Activity Checkpoint(GstTracer* leaks) {
    Activity activity;
    GstStructure* checkpoint = nullptr;
    g_signal_emit_by_name(leaks, "activity-get-checkpoint", &checkpoint);
    if (!checkpoint) return activity;
    for (auto [field, step] : {std::pair{"objects-created-list", 1}, std::pair{"objects-removed-list", -1}}) {
      const GValue* list = gst_structure_get_value(checkpoint, field);
      for (guint i = 0; list && i < gst_value_list_get_size(list); ++i) {
        const GstStructure* entry = gst_value_get_structure(gst_value_list_get_value(list, i));
        const char* type = gst_structure_get_string(entry, "type-name");
        activity.net[type ? type : "?"] += step;
        ++(step > 0 ? activity.created : activity.destroyed);
      }
    }
    gst_structure_free(checkpoint);
    return activity;
  }
  // "GstPad +2, GstCaps +1" for every type of which more than `slack` more were made than
  // destroyed.
  static std::string Grown(const ObjectCounts& net, int slack) {
    std::string grown;
    for (const auto& [type, n] : net)
      if (n > slack) grown += (grown.empty() ? "" : ", ") + type + " +" + std::to_string(n);
    return grown;
  }
  static std::string Changed(const ObjectCounts& net) {
    std::string changed;
    for (const auto& [type, n] : net)
      if (n != 0) changed += (changed.empty() ? "" : ", ") + type + (n > 0 ? " +" : " ") + std::to_string(n);
    return changed;
  }


  // Until the graph has settled in running, a few seconds at most.
  bool Running(clsCamera& camera) {
    auto graph = clsCameraTestAccess::Graph(camera);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    OAFilterState state = -1;
    while (Clock::now() < deadline)
      if (graph->GetState(16, &state) == S_OK && state == State_Running) return true;
    return false;
  }

  ScopedVirtualCameraState vcamState;  // no fault another test switched on reaches us
};

TEST_F(ReliabilityTest, TwoHundredCameraLifetimesLeaveNoHandlesAndNoMoreGStreamerObjects) {
  const TracerRef tracer = LeaksTracer();
  GstTracer* leaks = tracer.get();
  ASSERT_TRUE(leaks) << "GStreamer was started before this suite could ask for the leaks tracer: run it on "
                        "its own (--gtest_filter=ReliabilityTest.*), as ctest does";
  clsCamera camera;
  const std::int32_t index = VirtualCameraIndex(camera);
  ASSERT_GE(index, 0) << "the virtual camera is not on GST_PLUGIN_PATH";
  const HWND host = HostWindow();

  auto warmEnd = Clock::now();
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    camera.InitializeNew();
    camera.StartCamera(host, 160, 120, index);
    ASSERT_TRUE(Running(camera));
    ASSERT_EQ(camera.PauseCamera(), VARIANT_TRUE);
    ASSERT_EQ(camera.ResumeCamera(), VARIANT_TRUE);
    ASSERT_TRUE(Running(camera));
    {
      ComPtr<IUnknown> picture = camera.Snap();
      ASSERT_TRUE(picture) << "Error " << camera.Error;
    }
    camera.StopCamera();
    ASSERT_EQ(camera.Error, 0);
    ASSERT_FALSE(clsCameraTestAccess::Graph(camera));
    DoEvents();
    // Types, plugins and caches settle in the first cycles; from then on a cycle must
    // destroy as much as it makes. Both counts are taken with an empty new graph in the
    // camera: a stopped graph keeps its source's frames and the events queued for its
    // renderer for as long as it lives, and how many it still holds when counted depends on
    // its streaming threads' timing.
    if (cycle == kWarmUpCycles) {
      camera.InitializeNew();
      DoEvents();
      g_signal_emit_by_name(leaks, "activity-start-tracking");
      warmEnd = Clock::now();
    }
  }
  camera.InitializeNew();
  DoEvents();
  const auto perCycle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - warmEnd).count() /
                        (kCycles - kWarmUpCycles);
  // A checkpoint starts the next one. Objects still in flight when the last graph went
  // (events or buffers a streaming thread lets go of after the stop returned; seen under
  // load) are given a moment to be destroyed; a leak stays however long we wait.
  Activity activity = Checkpoint(leaks);
  for (const auto settle = Clock::now() + std::chrono::seconds(3);
       !Grown(activity.net, kSlack).empty() && Clock::now() < settle;) {
    DoEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const Activity late = Checkpoint(leaks);
    activity.created += late.created;
    activity.destroyed += late.destroyed;
    for (const auto& [type, n] : late.net) activity.net[type] += n;
  }
  g_signal_emit_by_name(leaks, "activity-stop-tracking");
  std::printf("reliability: %d cycles, %lld ms a cycle after %d warm-up cycles; GStreamer objects since then: "
              "%d made, %d destroyed (by type: %s); %zu GDI handles\n",
              kCycles, static_cast<long long>(perCycle), kWarmUpCycles, activity.created, activity.destroyed,
              Changed(activity.net).c_str(), GdiHandleCountForTesting());
  // Frames and events in flight at either checkpoint may shift a count by a few; a leak of
  // one object in a cycle would show as 195.
  EXPECT_EQ(Grown(activity.net, kSlack), "") << "GStreamer objects left behind by the cycles; all changes: "
                                             << Changed(activity.net);
  EXPECT_EQ(GdiHandleCountForTesting(), 0u);
}

}  // namespace
}  // namespace tessoma
