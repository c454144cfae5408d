// The virtual camera as a program sees it: found through GStreamer's device monitor,
// streamed through an ordinary pipeline, and failing the way real webcams fail.
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The display name that the device lists are searched for, and which the camera's error messages
// must contain.
constexpr const char* kName = "Tessoma Virtual Camera";

// Deleter that lets a unique_ptr own one reference to a GStreamer object; it must be given an
// owned reference, not a borrowed or floating one.
struct ObjectUnref {
  void operator()(gpointer p) const { gst_object_unref(p); }
};
template <class T>
using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

// Samples are not GstObjects and have an unref function of their own, hence the second deleter.
struct SampleUnref {
  void operator()(GstSample* s) const { gst_sample_unref(s); }
};
using SamplePtr = std::unique_ptr<GstSample, SampleUnref>;

// A control folder of the test's own, pointed to through the environment.
class StateDir {
 public:
  // The last argument of setenv replaces a value left by an earlier test, so the camera reads the
  // folder of the running test and no older one.
  StateDir() {
    g_autofree gchar* dir = g_dir_make_tmp("tessoma-vcam-test-XXXXXX", nullptr);
    path_ = dir;
    setenv("TESSOMA_VCAM_STATE_DIR", path_.c_str(), 1);
  }
  // The error code overload keeps a failed removal from throwing out of the destructor.
  ~StateDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // Creates or replaces a file. The temporary stream closes at the end of the statement, so the
  // content is complete on return. With no text the file is empty, and its presence alone is the
  // switch.
  void put(const std::string& name, const std::string& text = "") const {
    std::ofstream(path_ / name) << text;
  }
  // Removing a file that is not there is no error, which the first mode case relies on.
  void drop(const std::string& name) const { fs::remove(path_ / name); }

 private:
  fs::path path_;
};

// Luma of one frame, rows packed.
struct Gray {
  int width = 0, height = 0;
  std::vector<uint8_t> px;
  // Without a bounds check: x and y must lie inside the picture, and px must have been filled.
  uint8_t at(int x, int y) const { return px[size_t(y) * width + x]; }
};

// Copies the first plane, so the result outlives the sample, which stays the caller's. The bytes
// are luma because the pipeline's sink asks for GRAY8. If the buffer cannot be mapped, the size is
// set but px stays empty.
Gray gray_of(GstSample* sample) {
  GstVideoInfo info;
  EXPECT_TRUE(gst_video_info_from_caps(&info, gst_sample_get_caps(sample)));
  Gray g{GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info), {}};
  GstMapInfo map;
  if (!gst_buffer_map(gst_sample_get_buffer(sample), &map, GST_MAP_READ)) return g;
  // Rows may be padded in memory: by default a GRAY8 row of 642 pixels takes 644 bytes. Copying
  // width bytes from each row leaves the padding out.
  const int stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
  for (int y = 0; y < g.height; ++y)
    g.px.insert(g.px.end(), map.data + size_t(y) * stride, map.data + size_t(y) * stride + g.width);
  gst_buffer_unmap(gst_sample_get_buffer(sample), &map);
  return g;
}

// Largest spread of luma inside the flattest tile of an 8x8 grid: a flat colour over
// an eighth of the frame or more shows up as a small number.
int flattest_tile_range(const Gray& g) {
  int flattest = 255;
  for (int ty = 0; ty < 8; ++ty)
    for (int tx = 0; tx < 8; ++tx) {
      // Starting the wrong way round makes the first pixel set both bounds.
      int lo = 255, hi = 0;
      // Multiplying before dividing makes the tiles meet without gaps even when the size is no
      // multiple of 8. At 640 x 480 a tile is 80 x 60.
      for (int y = ty * g.height / 8; y < (ty + 1) * g.height / 8; ++y)
        for (int x = tx * g.width / 8; x < (tx + 1) * g.width / 8; ++x)
          lo = std::min<int>(lo, g.at(x, y)), hi = std::max<int>(hi, g.at(x, y));
      flattest = std::min(flattest, hi - lo);
    }
  return flattest;
}

double mean_abs_diff(const Gray& a, const Gray& b) {
  // Frames that cannot be compared count as no difference, which fails the tests that ask for
  // movement.
  if (a.px.size() != b.px.size() || a.px.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.px.size(); ++i) sum += std::abs(int(a.px[i]) - int(b.px[i]));
  return sum / double(a.px.size());
}

// The mode file's name of the format caps carry: MJPG for JPEG, else the raw format.
std::string format_of(GstCaps* caps) {
  // Looks at the first structure alone, so for caps that list several formats the answer is the
  // preferred one. Caps without a single format string give an empty name.
  const GstStructure* s = gst_caps_get_structure(caps, 0);
  if (gst_structure_has_name(s, "image/jpeg")) return "MJPG";
  const gchar* f = gst_structure_get_string(s, "format");
  return f ? f : "";
}

// Caps a capsfilter puts on the camera for a format token ("MJPG", "YUY2"...) plus fields.
std::string caps_for(const std::string& format, const std::string& fields = "") {
  // For example, "YUY2" with "width=640" gives "video/x-raw,format=YUY2,width=640", while "MJPG"
  // alone gives "image/jpeg".
  std::string caps = format == "MJPG" ? "image/jpeg" : "video/x-raw,format=" + format;
  return fields.empty() ? caps : caps + "," + fields;
}

// camera ! capsfilter ! [jpegdec] ! videoconvert ! appsink(GRAY8): what an application
// would build, with the frames reduced to luma for checking. camera_caps are fields of
// raw caps, or whole caps (MJPEG, decoded on the way).
class Pipeline {
 public:
  explicit Pipeline(GstElement* camera, const std::string& camera_caps = "") : camera_(camera) {
    pipeline_.reset(gst_pipeline_new(nullptr));
    // A search that may match at position 0 alone, which makes it a test for a prefix.
    const bool jpeg = camera_caps.rfind("image/jpeg", 0) == 0;
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    // For raw video an identity element takes the decoder's place, so the chain is linked the same
    // way in both cases.
    GstElement* decode = jpeg ? gst_element_factory_make("jpegdec", nullptr) : gst_element_factory_make("identity", nullptr);
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    sink_ = gst_element_factory_make("appsink", nullptr);
    if (!camera || !filter || !decode || !convert || !sink_) {
      ADD_FAILURE() << "missing element";
      return;
    }
    // With no caps given the filter stays open, which leaves the choice of size to the camera and
    // its mode file.
    if (!camera_caps.empty()) {
      // Bare fields such as "width=640" get the raw video type put in front; whole caps are used
      // as they are.
      const std::string text = jpeg || camera_caps.rfind("video/", 0) == 0 ? camera_caps : "video/x-raw," + camera_caps;
      g_autoptr(GstCaps) caps = gst_caps_from_string(text.c_str());
      g_object_set(filter, "caps", caps, nullptr);
    }
    g_autoptr(GstCaps) gray = gst_caps_from_string("video/x-raw,format=GRAY8");
    // Without sync the sink hands frames over as they arrive, so the pace a test measures comes
    // from the camera and not from the sink.
    g_object_set(sink_, "caps", gray, "sync", FALSE, nullptr);
    // The pipeline takes ownership of the elements here; camera_ and sink_ are borrowed from it
    // afterwards.
    gst_bin_add_many(GST_BIN(pipeline_.get()), camera, filter, decode, convert, sink_, nullptr);
    EXPECT_TRUE(gst_element_link_many(camera, filter, decode, convert, sink_, nullptr));
  }
  ~Pipeline() {
    // An element has to be in the NULL state before its last reference goes. This body runs before
    // the member releases the pipeline.
    if (pipeline_) gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
  }

  GstElement* get() const { return pipeline_.get(); }
  GstElement* camera() const { return camera_; }
  GstStateChangeReturn set_state(GstState state) const {
    return gst_element_set_state(pipeline_.get(), state);
  }
  // A bound, not a wait: the first 4K frame of a debug build under the sanitizers (a ring of
  // eight frames made and drawn) takes seconds.
  SamplePtr pull(GstClockTime timeout = 15 * GST_SECOND) const {
    // Empty when the time runs out or the stream has ended; otherwise the caller owns the sample.
    return SamplePtr(gst_app_sink_try_pull_sample(GST_APP_SINK(sink_), timeout));
  }
  // Caps the camera itself negotiated, before conversion.
  GstCaps* camera_caps() const {
    // Null until caps have been negotiated, so it is asked after a frame has arrived. The caller
    // owns the returned reference.
    g_autoptr(GstPad) pad = gst_element_get_static_pad(camera_, "src");
    return gst_pad_get_current_caps(pad);
  }
  GstMessage* error(GstClockTime timeout = 3 * GST_SECOND) const {
    // Messages of other kinds that come before the error are taken off the bus and dropped. The
    // result is null when the time runs out and belongs to the caller otherwise.
    g_autoptr(GstBus) bus = gst_element_get_bus(pipeline_.get());
    return gst_bus_timed_pop_filtered(bus, timeout, GST_MESSAGE_ERROR);
  }

 private:
  ObjectPtr<GstElement> pipeline_;
  GstElement* camera_;
  GstElement* sink_ = nullptr;
};

struct ErrorInfo {
  GQuark domain = 0;
  int code = 0;
  std::string text;
};

// Copies the domain, code and text, since the GError is freed on return. The message stays the
// caller's, and a null one, from a wait that ran out, gives no value.
std::optional<ErrorInfo> error_of(GstMessage* msg) {
  if (!msg) return std::nullopt;
  g_autoptr(GError) err = nullptr;
  g_autofree gchar* debug = nullptr;
  gst_message_parse_error(msg, &err, &debug);
  return ErrorInfo{err->domain, err->code, err->message};
}

int count_cameras(GList* devices) {
  int n = 0;
  for (GList* l = devices; l; l = l->next) {
    g_autofree gchar* name = gst_device_get_display_name(GST_DEVICE(l->data));
    // g_strcmp0 accepts a null name, and a match adds one.
    n += g_strcmp0(name, kName) == 0;
  }
  return n;
}

// The device returned is borrowed from the list, so it must be used before the list is freed.
GstDevice* find_camera(GList* devices) {
  for (GList* l = devices; l; l = l->next) {
    g_autofree gchar* name = gst_device_get_display_name(GST_DEVICE(l->data));
    if (g_strcmp0(name, kName) == 0) return GST_DEVICE(l->data);
  }
  return nullptr;
}

// Devices the provider reports right now.
int probed_cameras() {
  ObjectPtr<GstDeviceProvider> provider(
      gst_device_provider_factory_get_by_name("tessomavcamdeviceprovider"));
  // A missing provider gives -1, so a test that expects 0 cameras cannot pass because the plugin
  // was not found.
  if (!provider) return -1;
  g_autolist(GstDevice) devices = gst_device_provider_get_devices(provider.get());
  return count_cameras(devices);
}

// Runs a device monitor for video sources and turns its bus messages into device names. Devices
// present at the start are read with devices(), and later changes with next().
class Monitor {
 public:
  Monitor() : monitor_(gst_device_monitor_new()) {
    gst_device_monitor_add_filter(monitor_.get(), "Video/Source", nullptr);
    started_ = gst_device_monitor_start(monitor_.get());
    EXPECT_TRUE(started_);
    // Forget the announcements of what was already there.
    g_autoptr(GstBus) bus = gst_device_monitor_get_bus(monitor_.get());
    // Pops until the bus is empty. Otherwise next() could return the announcement of a camera that
    // was there from the start and take it for a replug.
    for (;;) {
      g_autoptr(GstMessage) stale = gst_bus_pop(bus);
      if (!stale) break;
    }
  }
  ~Monitor() {
    if (started_) gst_device_monitor_stop(monitor_.get());
  }
  // The caller owns the list and the references in it, and frees both together.
  GList* devices() const { return gst_device_monitor_get_devices(monitor_.get()); }
  // Display name of the device in the next message of `type`, if one comes in time.
  std::optional<std::string> next(GstMessageType type, GstClockTime timeout = 3 * GST_SECOND) {
    // Waits for one kind of message and drops other kinds that come before it, so a test must ask
    // for changes in the order they happen.
    g_autoptr(GstBus) bus = gst_device_monitor_get_bus(monitor_.get());
    g_autoptr(GstMessage) msg = gst_bus_timed_pop_filtered(bus, timeout, type);
    if (!msg) return std::nullopt;
    g_autoptr(GstDevice) device = nullptr;
    // Any type other than added is parsed as a removal, so callers must pass one of these two.
    if (type == GST_MESSAGE_DEVICE_ADDED)
      gst_message_parse_device_added(msg, &device);
    else
      gst_message_parse_device_removed(msg, &device);
    g_autofree gchar* name = gst_device_get_display_name(device);
    return std::string(name);
  }

 private:
  ObjectPtr<GstDeviceMonitor> monitor_;
  bool started_ = false;
};

// The base for the camera tests: checks that the plugin can be found and gives each test a control
// folder of its own. The aliases below it sort the tests by topic and add nothing.
class Vcam : public testing::Test {
 protected:
  void SetUp() override {
    // Repeated calls do no harm, so each test can make its own without tracking whether GStreamer
    // is running.
    gst_init(nullptr, nullptr);
    ObjectPtr<GstElementFactory> factory(gst_element_factory_find("tessomavcamsrc"));
    const char* path = getenv("GST_PLUGIN_PATH");
    // Fails early and names the search path, so a wrong setup does not look like a faulty camera.
    ASSERT_TRUE(factory) << "plugin not on GST_PLUGIN_PATH=" << (path ? path : "");
  }
  // The camera as an application gets it: from the device the monitor lists.
  static GstElement* camera_from_device() {
    Monitor monitor;
    g_autolist(GstDevice) devices = monitor.devices();
    GstDevice* device = find_camera(devices);
    // The element is made while the list still holds the device. With no camera the result is
    // null, which Pipeline reports as a missing element.
    return device ? gst_device_create_element(device, nullptr) : nullptr;
  }

  // A member, so it is built before SetUp runs and the environment variable is already set when
  // GStreamer starts.
  StateDir state_;
};

using vcamDevices = Vcam;
using vcamFaults = Vcam;
using vcamMode = Vcam;

TEST_F(vcamDevices, MonitorListsOneVideoSourceThatStreamsFromThePlugin) {
  Monitor monitor;
  g_autolist(GstDevice) devices = monitor.devices();
  ASSERT_EQ(count_cameras(devices), 1);
  GstDevice* device = find_camera(devices);
  g_autofree gchar* klass = gst_device_get_device_class(device);
  EXPECT_STREQ(klass, "Video/Source");

  GstElement* made = gst_device_create_element(device, nullptr);
  ASSERT_TRUE(made);
  // A new element comes with a floating reference. Sinking it makes it an owned one, which the
  // pointer's unref then balances.
  ObjectPtr<GstElement> element(GST_ELEMENT(gst_object_ref_sink(made)));
  EXPECT_STREQ(GST_OBJECT_NAME(gst_element_get_factory(element.get())), "tessomavcamsrc");

  // The device offers exactly what its element does, webcam format first.
  g_autoptr(GstCaps) caps = gst_device_get_caps(device);
  g_autoptr(GstPad) pad = gst_element_get_static_pad(element.get(), "src");
  g_autoptr(GstCaps) element_caps = gst_pad_get_pad_template_caps(pad);
  ASSERT_TRUE(caps);
  // Strict equality also compares the order of the structures, and the order is what tells an
  // application which format is preferred.
  EXPECT_TRUE(gst_caps_is_strictly_equal(caps, element_caps));
  EXPECT_EQ(format_of(caps), "YUY2");
  // Four formats, four sizes and three rates make 48 combinations, each of which the device must
  // accept.
  for (const char* format : {"YUY2", "I420", "BGRx", "MJPG"})
    for (const char* size : {"width=640,height=480", "width=1280,height=720",
                             "width=1920,height=1080", "width=3840,height=2160"})
      for (const char* rate : {"30/1", "15/1", "5/1"}) {
        g_autoptr(GstCaps) one =
            gst_caps_from_string(caps_for(format, std::string(size) + ",framerate=" + rate).c_str());
        EXPECT_TRUE(gst_caps_can_intersect(caps, one)) << format << " " << size << " " << rate;
      }
  // A size that is not offered must be refused; caps open to any size would have passed the loop
  // above.
  g_autoptr(GstCaps) other = gst_caps_from_string("video/x-raw,format=YUY2,width=800,height=600");
  EXPECT_FALSE(gst_caps_can_intersect(caps, other));

  EXPECT_EQ(probed_cameras(), 1);
}

class vcamStreaming : public Vcam, public testing::WithParamInterface<const char*> {};

TEST_P(vcamStreaming, LiveMovingPictureAtThirtyFrames) {
  // The format alone is fixed, so the 640 x 480 size and the rate of 30 checked below are the
  // camera's defaults.
  Pipeline p(camera_from_device(), caps_for(GetParam()));
  const auto started = std::chrono::steady_clock::now();
  ASSERT_NE(p.set_state(GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);

  // The samples are kept and examined later, so that work on the pixels does not add to the
  // measured time.
  std::vector<SamplePtr> frames;
  for (int i = 0; i < 10; ++i) {
    frames.push_back(p.pull());
    ASSERT_TRUE(frames.back()) << "no frame " << i;
  }
  const auto elapsed = std::chrono::steady_clock::now() - started;

  g_autoptr(GstCaps) caps = p.camera_caps();
  ASSERT_TRUE(caps);
  // Asked at the camera's own pad, because by the time a frame reaches the sink it has been
  // converted to GRAY8.
  EXPECT_EQ(format_of(caps), GetParam());

  const Gray first = gray_of(frames.front().get()), last = gray_of(frames.back().get());
  EXPECT_EQ(first.width, 640);
  EXPECT_EQ(first.height, 480);
  // Each of the 64 tiles must span at least 16 luma levels, so a frame with a large flat area,
  // such as a black one, fails.
  EXPECT_GE(flattest_tile_range(first), 16);
  EXPECT_GE(flattest_tile_range(last), 16);
  EXPECT_GE(mean_abs_diff(first, last), 4.0) << "picture does not move";
  // Neighbouring frames must differ as well; the check above would pass if the picture changed
  // just once in ten frames.
  EXPECT_GE(mean_abs_diff(gray_of(frames[1].get()), gray_of(frames[2].get())), 1.0);

  // Paced like a camera: nine frame intervals take about 300 ms, and timestamps keep to
  // the 1/30 s grid (a loaded machine may make the source skip frames, never squeeze them).
  EXPECT_GE(elapsed, std::chrono::milliseconds(250));
  constexpr double kFrame = double(GST_SECOND) / 30;
  for (size_t i = 1; i < frames.size(); ++i) {
    const GstClockTime a = GST_BUFFER_PTS(gst_sample_get_buffer(frames[i - 1].get()));
    const GstClockTime b = GST_BUFFER_PTS(gst_sample_get_buffer(frames[i].get()));
    ASSERT_TRUE(GST_CLOCK_TIME_IS_VALID(a) && GST_CLOCK_TIME_IS_VALID(b));
    // Checked before the subtraction, because the times are unsigned and a step backwards would
    // wrap to a huge distance.
    ASSERT_GT(b, a);
    const double frames_apart = double(b - a) / kFrame;
    // One skipped frame gives about 2.0 and passes, and 1.5 fails the check for a whole number.
    // The lower bound is needed because a distance near 0 would round to 0 and pass that check.
    EXPECT_GE(frames_apart, 0.97) << "frame " << i;
    EXPECT_NEAR(frames_apart, std::round(frames_apart), 0.03) << "frame " << i;
  }

  g_autoptr(GstQuery) latency = gst_query_new_latency();
  ASSERT_TRUE(gst_element_query(p.camera(), latency));
  gboolean live = FALSE;
  GstClockTime min = 0;
  gst_query_parse_latency(latency, &live, &min, nullptr);
  EXPECT_TRUE(live);
  // A live source has to wait for one whole frame, 33333333 ns after integer division, before it
  // can pass it on.
  EXPECT_EQ(min, GST_SECOND / 30);
}

// Uses the format as the case's name, so a failing one can be told apart in listings.
INSTANTIATE_TEST_SUITE_P(Formats, vcamStreaming, testing::Values("YUY2", "I420", "BGRx", "MJPG"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(vcamDevices, ResumesAfterPause) {
  Pipeline p(camera_from_device());
  ASSERT_NE(p.set_state(GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
  ASSERT_TRUE(p.pull());
  ASSERT_NE(p.set_state(GST_STATE_PAUSED), GST_STATE_CHANGE_FAILURE);
  g_usleep(200 * 1000);
  // Takes out frames that were already on their way, until 100 ms pass without one. The frames
  // counted after resuming are then new ones.
  while (p.pull(100 * GST_MSECOND)) {
  }
  ASSERT_NE(p.set_state(GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(p.pull()) << "no frame " << i << " after resuming";
}

TEST_F(vcamMode, ModeFileChoosesSizeWhenDownstreamLeavesItOpen) {
  struct Case {
    // No value means there is no mode file, which is a different case from the empty file near the
    // end of the table.
    std::optional<std::string> mode;
    std::string downstream;
    int width, height;
  };
  // Blanks around the size, a trailing newline and a capital X are accepted. Text that is no size,
  // or a size not on offer, gives 640 x 480. Where downstream fixes the width alone, as in the
  // last case, the height follows from it.
  const Case cases[] = {
      {std::nullopt, "", 640, 480},
      {"1280x720", "", 1280, 720},
      {"1920x1080\n", "", 1920, 1080},
      {" 1280X720 ", "format=I420", 1280, 720},
      {"1920x1080", "format=BGRx", 1920, 1080},
      {"3840x2160", "format=YUY2,framerate=5/1", 3840, 2160},
      // A format downstream does not take gives way; the size stays.
      {"1280x720 MJPG", "", 1280, 720},
      {"800x600", "", 640, 480},
      {"1280x", "", 640, 480},
      {"1280x720x5", "", 640, 480},
      {"wide", "", 640, 480},
      {"", "", 640, 480},
      // Downstream's choice wins over the mode.
      {"1280x720", "width=1920,height=1080", 1920, 1080},
      {"1920x1080", "width=640", 640, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + c.mode.value_or("(none)") + ", downstream " + c.downstream);
    if (c.mode)
      state_.put("mode", *c.mode);
    else
      state_.drop("mode");
    // Made straight from the factory for each case, so no state carries over from an earlier mode.
    Pipeline p(gst_element_factory_make("tessomavcamsrc", nullptr), c.downstream);
    ASSERT_NE(p.set_state(GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    SamplePtr frame = p.pull();
    ASSERT_TRUE(frame);
    const Gray g = gray_of(frame.get());
    // The size can be read after conversion because the sink's caps fix the format and leave the
    // size alone.
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
    EXPECT_GE(flattest_tile_range(g), 16);
  }
}

// With downstream taking anything, the mode alone decides format and size; the camera
// lists the mode's format first, as a webcam lists the one it is in.
TEST_F(vcamMode, ModeFileChoosesFormatWhenDownstreamTakesAny) {
  struct Case {
    const char* mode;
    const char* format;
    int width, height;
  };
  // The format must be set off from the size by blanks or a tab, and its case does not matter. One
  // bad part voids the whole line: "1920x1080 H264" falls back to 640 x 480 and does not keep its
  // size.
  const Case cases[] = {
      {"1920x1080 MJPG", "MJPG", 1920, 1080},
      {"1280x720 mjpg\n", "MJPG", 1280, 720},
      {"640x480\tI420", "I420", 640, 480},
      {"3840x2160 BGRx", "BGRx", 3840, 2160},
      {"3840x2160", "YUY2", 3840, 2160},
      {"  1920X1080   YUY2  ", "YUY2", 1920, 1080},
      // Malformed or not offered: the default mode.
      {"1920x1080 H264", "YUY2", 640, 480},
      {"1920x1080 MJPG YUY2", "YUY2", 640, 480},
      {"1920x1080MJPG", "YUY2", 640, 480},
      {"MJPG", "YUY2", 640, 480},
      {"800x600 MJPG", "YUY2", 640, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("mode \"") + c.mode + "\"");
    state_.put("mode", c.mode);
    ObjectPtr<GstElement> pipeline(gst_pipeline_new(nullptr));
    // Built by hand because Pipeline asks for raw or JPEG input and converts it to GRAY8, which
    // would narrow the choice. This sink has no caps and takes whatever the camera prefers.
    GstElement* camera = gst_element_factory_make("tessomavcamsrc", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    g_object_set(sink, "sync", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline.get()), camera, sink, nullptr);
    ASSERT_TRUE(gst_element_link(camera, sink));

    g_autoptr(GstPad) pad = gst_element_get_static_pad(camera, "src");
    // Queried before the camera starts: the mode's format must lead the list already while an
    // application is choosing.
    g_autoptr(GstCaps) listed = gst_pad_query_caps(pad, nullptr);
    EXPECT_EQ(format_of(listed), c.format);

    ASSERT_NE(gst_element_set_state(pipeline.get(), GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    SamplePtr frame(gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 3 * GST_SECOND));
    ASSERT_TRUE(frame);
    // Borrowed from the sample, so it is valid while the frame is held and is not released here.
    GstCaps* caps = gst_sample_get_caps(frame.get());
    EXPECT_EQ(format_of(caps), c.format);
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    int width = 0, height = 0;
    gst_structure_get_int(s, "width", &width);
    gst_structure_get_int(s, "height", &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    // The pipeline is released at the end of the round and must be stopped before that.
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
  }
}

// 3840x2160 at a 4K camera's usual low rate, raw and compressed: whole moving pictures,
// paced at the rate negotiated.
TEST_F(vcamMode, UltraHdFramesAtTheNegotiatedRate) {
  for (const char* format : {"YUY2", "MJPG"}) {
    SCOPED_TRACE(format);
    Pipeline p(gst_element_factory_make("tessomavcamsrc", nullptr),
               caps_for(format, "width=3840,height=2160,framerate=5/1"));
    ASSERT_NE(p.set_state(GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    // The two initialisers run in order, so a is the earlier frame and the distance below is
    // positive.
    SamplePtr a = p.pull(), b = p.pull();
    ASSERT_TRUE(a && b);
    const Gray first = gray_of(a.get()), second = gray_of(b.get());
    EXPECT_EQ(first.width, 3840);
    EXPECT_EQ(first.height, 2160);
    EXPECT_GE(flattest_tile_range(first), 16);
    EXPECT_GE(mean_abs_diff(first, second), 1.0) << "picture does not move";
    const GstClockTime apart = GST_BUFFER_PTS(gst_sample_get_buffer(b.get())) -
                               GST_BUFFER_PTS(gst_sample_get_buffer(a.get()));
    // A fifth of a second is a whole number of nanoseconds, so the grid can be checked exactly,
    // which 1/30 s does not allow. A skipped frame gives 400 ms and passes; the next check rules
    // out 0.
    EXPECT_EQ(apart % (GST_SECOND / 5), 0u);
    EXPECT_GE(apart, GST_SECOND / 5);
  }
}

// Compressed frames vary in size but still come from the fixed ring: the same few buffers
// again and again, each trimmed to its JPEG (which starts and ends as one).
TEST_F(vcamMode, MjpegFramesComeFromTheFixedRing) {
  ObjectPtr<GstElement> pipeline(gst_pipeline_new(nullptr));
  GstElement* camera = gst_element_factory_make("tessomavcamsrc", nullptr);
  GstElement* sink = gst_element_factory_make("appsink", nullptr);
  g_autoptr(GstCaps) jpeg = gst_caps_from_string("image/jpeg,width=1280,height=720");
  // Keeps the sink's queue to one frame, so buffers are not held there and can go back to the
  // ring.
  g_object_set(sink, "caps", jpeg, "sync", FALSE, "max-buffers", 1u, nullptr);
  gst_bin_add_many(GST_BIN(pipeline.get()), camera, sink, nullptr);
  ASSERT_TRUE(gst_element_link(camera, sink));
  ASSERT_NE(gst_element_set_state(pipeline.get(), GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
  std::set<GstBuffer*> seen;
  for (int i = 0; i < 24; ++i) {
    SamplePtr frame(gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 3 * GST_SECOND));
    ASSERT_TRUE(frame) << "no frame " << i;
    GstBuffer* buf = gst_sample_get_buffer(frame.get());
    // Buffers are told apart by address. The sample is released at the end of each round, which
    // lets its buffer be used again.
    seen.insert(buf);
    GstMapInfo map;
    ASSERT_TRUE(gst_buffer_map(buf, &map, GST_MAP_READ));
    // Also protects the marker check below, which reads the two bytes before the end.
    ASSERT_GT(map.size, 1000u);
    // Less than one byte per pixel, 921600 here: the size must be that of the picture, not of a
    // buffer made for the largest one.
    EXPECT_LT(map.size, 1280u * 720u);
    // A JPEG starts with the bytes FF D8 and ends with FF D9, so a buffer with unused space left
    // after the picture fails.
    EXPECT_TRUE(map.data[0] == 0xFF && map.data[1] == 0xD8 && map.data[map.size - 2] == 0xFF &&
                map.data[map.size - 1] == 0xD9);
    gst_buffer_unmap(buf, &map);
  }
  // 24 frames in at most 10 buffers means that buffers came round again; a camera that made a new
  // one for each frame would show more.
  EXPECT_LE(seen.size(), 10u);
  gst_element_set_state(pipeline.get(), GST_STATE_NULL);
}

double mean_of(const Gray& g) {
  double sum = 0;
  for (uint8_t v : g.px) sum += v;
  // An empty picture gives 0 and not a division by zero.
  return g.px.empty() ? 0 : sum / double(g.px.size());
}

// With `warmup`, every start begins dark and brightens smoothly over about a second, then
// holds steady, as auto-exposure settles; in raw and compressed frames alike.
TEST_F(vcamMode, WarmupFramesStartDarkAndSettleBright) {
  // What a settled frame looks like without the switch.
  double settled = 0;
  {
    // Measured before the switch file exists, when even the first frame has full brightness. The
    // block stops this pipeline before the warm-up begins.
    Pipeline p(gst_element_factory_make("tessomavcamsrc", nullptr));
    ASSERT_NE(p.set_state(GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    SamplePtr frame = p.pull();
    ASSERT_TRUE(frame);
    settled = mean_of(gray_of(frame.get()));
  }
  state_.put("warmup");
  for (const char* format : {"I420", "MJPG"}) {
    SCOPED_TRACE(format);
    Pipeline p(gst_element_factory_make("tessomavcamsrc", nullptr), caps_for(format));
    // The second start shows the ramp comes again after each start, not once per element.
    const int starts = format == std::string("I420") ? 2 : 1;
    for (int start = 0; start < starts; ++start) {
      SCOPED_TRACE("start " + std::to_string(start));
      ASSERT_NE(p.set_state(GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
      std::vector<std::pair<double, double>> curve;  // seconds since the first frame, mean luma
      GstClockTime first = GST_CLOCK_TIME_NONE;
      // Runs by the frames' own timestamps, so a slow machine does not shorten the curve. The 0.3
      // s past the first second give frames in which the picture must hold steady.
      while (curve.empty() || curve.back().first < 1.3) {
        SamplePtr frame = p.pull();
        ASSERT_TRUE(frame);
        const GstClockTime pts = GST_BUFFER_PTS(gst_sample_get_buffer(frame.get()));
        // Times count from the first frame of this start, so both starts are measured from 0.
        if (!GST_CLOCK_TIME_IS_VALID(first)) first = pts;
        curve.emplace_back(double(pts - first) / GST_SECOND, mean_of(gray_of(frame.get())));
      }
      const double dark = curve.front().second;
      // Both values are taken from a base of 16: with a settled mean of 116, the first frame must
      // be below 36.
      EXPECT_LT(dark - 16, 0.2 * (settled - 16)) << "first frame " << dark << ", settled " << settled;
      for (size_t i = 1; i < curve.size(); ++i) {
        const auto [t, mean] = curve[i];
        if (t < 1.0) {
          // A drop of up to 1 is allowed, because the picture moves and its mean shifts a little
          // from frame to frame.
          EXPECT_GE(mean, curve[i - 1].second - 1.0) << "darker again at " << t << " s";
          // With a settled mean of 120, one frame may add at most 24, so brightness that came in
          // one step would fail.
          EXPECT_LE(mean - curve[i - 1].second, 0.2 * settled) << "jump at " << t << " s";
        } else {
          EXPECT_NEAR(mean, settled, 0.03 * settled) << "not settled at " << t << " s";
        }
      }
      // The first frame at or after half a second; a frame at exactly 0.5 s cannot be counted on,
      // since frames may be skipped.
      const auto half = std::find_if(curve.begin(), curve.end(), [](const auto& c) { return c.first >= 0.5; });
      ASSERT_NE(half, curve.end());
      // With a dark mean of 20 and a settled one of 120, the halfway frame must lie between 40 and
      // 110.
      EXPECT_GT(half->second, dark + 0.2 * (settled - dark)) << "still dark halfway";
      EXPECT_LT(half->second, settled - 0.1 * (settled - dark)) << "settled too soon";
      // Takes the same element all the way down, so that the next round is a new start and not a
      // resumed one.
      ASSERT_NE(p.set_state(GST_STATE_NULL), GST_STATE_CHANGE_FAILURE);
    }
  }
}

TEST_F(vcamFaults, UnplugStopsTheStreamWithAnErrorAndHidesTheDevice) {
  Pipeline p(camera_from_device());
  ASSERT_NE(p.set_state(GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
  ASSERT_TRUE(p.pull());
  // Two frames show that the stream is running, so the error that follows comes from the
  // unplugging and not from the start.
  ASSERT_TRUE(p.pull());

  state_.put("unplugged");
  g_autoptr(GstMessage) msg = p.error();
  const auto err = error_of(msg);
  ASSERT_TRUE(err) << "no error after unplugging";
  EXPECT_EQ(err->domain, GST_RESOURCE_ERROR);
  // A camera lost while streaming reports a read error, unlike one that is gone before the start,
  // which is reported as not found.
  EXPECT_EQ(err->code, GST_RESOURCE_ERROR_READ);
  EXPECT_NE(err->text.find(kName), std::string::npos) << err->text;
  EXPECT_NE(err->text.find("disconnected"), std::string::npos) << err->text;

  // What was already on its way may still arrive, then nothing more.
  int late = 0;
  while (p.pull(500 * GST_MSECOND)) ASSERT_LE(++late, 5) << "still streaming after unplug";

  EXPECT_EQ(probed_cameras(), 0);
  state_.drop("unplugged");
  // The device comes back once the file is gone, with no restart of GStreamer.
  EXPECT_EQ(probed_cameras(), 1);
}

TEST_F(vcamFaults, MonitorSeesUnplugAndReplug) {
  // Started while the camera is present, so the file made below is a change that the monitor has
  // to notice by itself.
  Monitor monitor;
  {
    g_autolist(GstDevice) devices = monitor.devices();
    ASSERT_EQ(count_cameras(devices), 1);
  }
  state_.put("unplugged");
  // When no message comes in time the result has no value, which is unequal to the name and fails
  // the check.
  EXPECT_EQ(monitor.next(GST_MESSAGE_DEVICE_REMOVED), kName);
  {
    g_autolist(GstDevice) devices = monitor.devices();
    EXPECT_EQ(count_cameras(devices), 0);
  }
  state_.drop("unplugged");
  EXPECT_EQ(monitor.next(GST_MESSAGE_DEVICE_ADDED), kName);
  g_autolist(GstDevice) devices = monitor.devices();
  EXPECT_EQ(count_cameras(devices), 1);
}

TEST_F(vcamFaults, StartFailsWhileBusyOrUnplugged) {
  struct Case {
    const char* file;
    int code;
    const char* says;
    // How many cameras the provider reports in this state: a busy camera is still there, an
    // unplugged one is not.
    int listed;
  };
  const Case cases[] = {
      {"busy", GST_RESOURCE_ERROR_BUSY, "busy", 1},
      {"unplugged", GST_RESOURCE_ERROR_NOT_FOUND, "disconnected", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    state_.put(c.file);
    EXPECT_EQ(probed_cameras(), c.listed);
    // Made from the factory, because an unplugged camera is not listed and could not be had from a
    // device.
    Pipeline p(gst_element_factory_make("tessomavcamsrc", nullptr));
    // The failure comes back from the state change itself, and the reason is then read from the
    // bus.
    EXPECT_EQ(p.set_state(GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    g_autoptr(GstMessage) msg = p.error();
    const auto err = error_of(msg);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->domain, GST_RESOURCE_ERROR);
    EXPECT_EQ(err->code, c.code);
    EXPECT_NE(err->text.find(kName), std::string::npos) << err->text;
    EXPECT_NE(err->text.find(c.says), std::string::npos) << err->text;

    // Once the other program lets go, the same pipeline starts.
    state_.drop(c.file);
    // The failed start is undone first, so the next one goes through all the states again and
    // looks at the camera afresh.
    p.set_state(GST_STATE_NULL);
    ASSERT_NE(p.set_state(GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    EXPECT_TRUE(p.pull());
  }
}

TEST_F(vcamFaults, BusyDeviceStaysListedByTheMonitor) {
  // Written before the monitor is made, so the camera is already busy when the list is first put
  // together.
  state_.put("busy");
  Monitor monitor;
  g_autolist(GstDevice) devices = monitor.devices();
  EXPECT_EQ(count_cameras(devices), 1);
}

}  // namespace
