// The video window: its settings kept by the renderer exactly as given (absent without one),
// and, on an X display, carried by a native child window that the video is drawn into.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <optional>
#include <thread>

#include "platform/dshow/gstreamer/xcb_handle.h"
#include "platform/dshow/video_testing.h"
#include "platform/gst/handle.h"
#include "tests/platform/dshow/dshow_fixture.h"

namespace tessoma::testing {
namespace {

using Clock = std::chrono::steady_clock;

class dshowVideoWindow : public DshowTest {
 protected:
  void SetUp() override {
    ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory, {{.name = u"Cam", .width = 320, .height = 240}});
    graph_ = NewGraph();
    ASSERT_EQ(PinNamed(AddCamera(graph_.get()).get(), u"Capture")->Render(), S_OK);
    window_ = graph_.As<IVideoWindow>();
  }
  std::int32_t Read(HRESULT (IVideoWindow::*get)(std::int32_t*)) {
    std::int32_t v = 12345;
    EXPECT_EQ((window_.get()->*get)(&v), S_OK);
    return v;
  }

  ComPtr<IMediaControl> graph_;
  ComPtr<IVideoWindow> window_;
};

TEST_F(dshowVideoWindow, FreshRendererHasATopLevelWindowOfTheVideoSize) {
  EXPECT_EQ(Read(&IVideoWindow::get_AutoShow), OATRUE);
  EXPECT_EQ(Read(&IVideoWindow::get_Visible), OAFALSE);
  EXPECT_EQ(Read(&IVideoWindow::get_FullScreenMode), OAFALSE);
  EXPECT_EQ(Read(&IVideoWindow::get_WindowStyle), WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  OAHWND owner = 1;
  EXPECT_EQ(window_->get_Owner(&owner), S_OK);
  EXPECT_EQ(owner, 0);
  std::int32_t w = 0;
  ASSERT_EQ(graph_.As<IBasicVideo2>()->get_VideoWidth(&w), S_OK);  // settles the format
  EXPECT_EQ(Read(&IVideoWindow::get_Width), 320);
  EXPECT_EQ(Read(&IVideoWindow::get_Height), 240);
}

TEST_F(dshowVideoWindow, PreviewPlacementReadsBackExactly) {
  // What the camera does to place its preview in a host window; this host is no window.
  const OAHWND host = static_cast<OAHWND>(0x7FFF12345678);
  EXPECT_EQ(window_->put_AutoShow(OAFALSE), S_OK);
  EXPECT_EQ(window_->put_Visible(OAFALSE), S_OK);
  EXPECT_EQ(window_->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS), S_OK);
  EXPECT_EQ(window_->put_Owner(host), S_OK);
  EXPECT_EQ(window_->put_FullScreenMode(OAFALSE), S_OK);
  EXPECT_EQ(window_->SetWindowPosition(0, 0, 400, 300), S_OK);
  EXPECT_EQ(window_->put_Visible(OATRUE), S_OK);
  std::int32_t style = Read(&IVideoWindow::get_WindowStyle);
  EXPECT_EQ(window_->put_WindowStyle(static_cast<std::int32_t>(static_cast<std::uint32_t>(style) & 0xFFB3FFFFu)), S_OK);
  EXPECT_EQ(window_->put_Left(7), S_OK);
  EXPECT_EQ(window_->put_Top(-9), S_OK);
  EXPECT_EQ(window_->put_Height(299), S_OK);

  EXPECT_EQ(Read(&IVideoWindow::get_AutoShow), OAFALSE);
  EXPECT_EQ(Read(&IVideoWindow::get_Visible), OATRUE);
  EXPECT_EQ(Read(&IVideoWindow::get_WindowStyle), 0x44000000);
  OAHWND owner = 0;
  EXPECT_EQ(window_->get_Owner(&owner), S_OK);
  EXPECT_EQ(owner, host);
  std::int32_t l = 0, t = 0, w = 0, h = 0;
  EXPECT_EQ(window_->GetWindowPosition(&l, &t, &w, &h), S_OK);
  EXPECT_EQ((std::vector<std::int32_t>{l, t, w, h}), (std::vector<std::int32_t>{7, -9, 400, 299}));
  EXPECT_EQ(window_->put_Owner(0), S_OK);  // detaches
  EXPECT_EQ(window_->get_Owner(&owner), S_OK);
  EXPECT_EQ(owner, 0);
}

TEST_F(dshowVideoWindow, WithoutRendererEverySettingFailsWithNoInterface) {
  auto window = NewGraph().As<IVideoWindow>();
  std::int32_t v = 0;
  OAHWND owner = 0;
  const HRESULT results[] = {
      window->put_AutoShow(0),         window->get_AutoShow(&v),    window->put_Visible(0),
      window->get_Visible(&v),         window->put_FullScreenMode(0), window->get_FullScreenMode(&v),
      window->put_WindowStyle(0),      window->get_WindowStyle(&v), window->put_Owner(1),
      window->get_Owner(&owner),       window->put_Left(0),         window->get_Left(&v),
      window->put_Top(0),              window->get_Top(&v),         window->put_Width(0),
      window->get_Width(&v),           window->put_Height(0),       window->get_Height(&v),
      window->SetWindowPosition(0, 0, 1, 1), window->GetWindowPosition(&v, &v, &v, &v)};
  for (HRESULT hr : results) EXPECT_EQ(hr, E_NOINTERFACE);
}

// ---- On screen ---------------------------------------------------------------------

struct Geometry {
  int x, y, width, height;
  friend bool operator==(const Geometry&, const Geometry&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Geometry& g) {
    return os << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
  }
};

// The test's own connection to the display, to look at the renderer's window from outside
// as any other client would.
class XDisplay {
 public:
  XDisplay() {
    // A virtual display resets when its last client leaves, as the previous test's did, and
    // refuses connections for that moment.
    for (int attempt = 0; attempt < 20 && std::getenv("DISPLAY"); ++attempt) {
      connection_ = xcb::Connection::Adopt(xcb_connect(nullptr, nullptr));
      if (!xcb_connection_has_error(connection_.get())) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  explicit operator bool() const { return root_ != XCB_WINDOW_NONE; }
  xcb_connection_t* get() const { return connection_.get(); }
  xcb_window_t root() const { return root_; }

  // A mapped window, grey, as a host box of the user interface would be: top-level unless
  // a parent is given.
  xcb::Window NewWindow(int width, int height, xcb_window_t parent = XCB_WINDOW_NONE, int x = 20, int y = 20) {
    xcb_connection_t* c = get();
    xcb_window_t id = xcb_generate_id(c);
    const std::uint32_t grey[] = {0x808080};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, parent == XCB_WINDOW_NONE ? root_ : parent,
                      static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL, grey);
    xcb_map_window(c, id);
    Sync();
    return xcb::Window::Adopt({c, id});
  }

  void Raise(xcb_window_t w) {
    const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(get(), w, XCB_CONFIG_WINDOW_STACK_MODE, above);
    Sync();
  }

  void Sync() { (void)xcb::Reply<xcb_get_input_focus_reply_t>::Adopt(xcb_get_input_focus_reply(get(), xcb_get_input_focus(get()), nullptr)); }

  bool Exists(xcb_window_t w) {
    return static_cast<bool>(xcb::Reply<xcb_get_window_attributes_reply_t>::Adopt(
        xcb_get_window_attributes_reply(get(), xcb_get_window_attributes(get(), w), nullptr)));
  }
  xcb_window_t Parent(xcb_window_t w) {
    auto tree = xcb::Reply<xcb_query_tree_reply_t>::Adopt(xcb_query_tree_reply(get(), xcb_query_tree(get(), w), nullptr));
    return tree ? tree->parent : xcb_window_t{XCB_WINDOW_NONE};
  }
  std::optional<Geometry> GeometryOf(xcb_window_t w) {
    auto g = xcb::Reply<xcb_get_geometry_reply_t>::Adopt(xcb_get_geometry_reply(get(), xcb_get_geometry(get(), w), nullptr));
    if (!g) return std::nullopt;
    return Geometry{g->x, g->y, g->width, g->height};
  }
  int MapState(xcb_window_t w) {
    auto a = xcb::Reply<xcb_get_window_attributes_reply_t>::Adopt(
        xcb_get_window_attributes_reply(get(), xcb_get_window_attributes(get(), w), nullptr));
    return a ? a->map_state : -1;
  }
  // The window's pixels as on screen, 0x00RRGGBB each; empty when it cannot be read.
  std::vector<std::uint32_t> Pixels(xcb_window_t w, int width, int height) {
    auto image = xcb::Reply<xcb_get_image_reply_t>::Adopt(xcb_get_image_reply(
        get(),
        xcb_get_image(get(), XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), ~0u),
        nullptr));
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (!image || image->depth != 24 || static_cast<std::size_t>(xcb_get_image_data_length(image.get())) != count * 4)
      return {};
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
    std::vector<std::uint32_t> pixels(data, data + count);
    for (auto& p : pixels) p &= 0xFFFFFF;
    return pixels;
  }

 private:
  xcb::Connection connection_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
};

class dshowVideoWindowOnScreen : public DshowTest {
 protected:
  void SetUp() override {
    if (!display_) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    host_ = display_.NewWindow(kHostWidth, kHostHeight);
  }

  // A graph with the camera rendered and the renderer's window in place, as the camera
  // places its preview: style, owner, position and size, then shown.
  ComPtr<IMediaControl> Preview(FakeDevice device, int width, int height) {
    ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory, {std::move(device)});
    ComPtr<IMediaControl> graph = NewGraph();
    EXPECT_EQ(PinNamed(AddCamera(graph.get()).get(), u"Capture")->Render(), S_OK);
    auto window = graph.As<IVideoWindow>();
    EXPECT_EQ(window->put_AutoShow(OAFALSE), S_OK);
    EXPECT_EQ(window->put_Visible(OAFALSE), S_OK);
    EXPECT_EQ(window->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS), S_OK);
    EXPECT_EQ(window->put_Owner(static_cast<OAHWND>(host_.get().id)), S_OK);
    EXPECT_EQ(window->SetWindowPosition(0, 0, width, height), S_OK);
    EXPECT_EQ(window->put_Visible(OATRUE), S_OK);
    return graph;
  }

  // Runs the graph until its window has had a few frames drawn into it.
  static bool RunUntilDrawn(IMediaControl* graph, std::uint64_t frames = 3) {
    EXPECT_TRUE(SUCCEEDED(graph->Run()));
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (FramesDrawnForTesting(graph) < frames) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Looks at the window's pixels until `wanted` holds for them (true), or for a few seconds.
  // Tests running beside this one put windows on the same screen, and what covers the host
  // for a moment is not drawn back until the next frame, so the host is raised each time.
  template <typename Predicate>
  bool LookUntil(xcb_window_t window, int width, int height, Predicate wanted,
                 std::vector<std::uint32_t>* seen = nullptr) {
    std::vector<std::uint32_t> pixels;
    for (auto deadline = Clock::now() + std::chrono::seconds(5); Clock::now() < deadline;) {
      display_.Raise(host_.get().id);
      pixels = display_.Pixels(window, width, height);
      if (!pixels.empty() && wanted(pixels)) break;
      pixels.clear();
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    if (seen) *seen = pixels;
    return !pixels.empty();
  }

  static bool AllWhite(const std::vector<std::uint32_t>& pixels) {
    return std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p & 0xF0F0F0) == 0xF0F0F0; });
  }

  static constexpr int kHostWidth = 640, kHostHeight = 480;
  XDisplay display_;
  xcb::Window host_;
};

TEST_F(dshowVideoWindowOnScreen, NativeWindowFollowsOwnerPositionSizeAndVisibility) {
  ComPtr<IMediaControl> graph = Preview({.name = u"Cam", .width = 160, .height = 120}, 400, 300);
  auto window = graph.As<IVideoWindow>();
  const xcb_window_t child = VideoWindowIdForTesting(graph.get());
  ASSERT_NE(child, 0u);
  EXPECT_EQ(display_.Parent(child), host_.get().id);
  EXPECT_EQ(display_.GeometryOf(child), (Geometry{0, 0, 400, 300}));
  EXPECT_EQ(display_.MapState(child), XCB_MAP_STATE_VIEWABLE);

  // The camera's second pass over the window: each setting moves the window at once.
  EXPECT_EQ(window->put_Left(12), S_OK);
  EXPECT_EQ(window->put_Top(-5), S_OK);
  EXPECT_EQ(window->put_Width(333), S_OK);
  EXPECT_EQ(window->put_Height(222), S_OK);
  EXPECT_EQ(display_.GeometryOf(child), (Geometry{12, -5, 333, 222}));
  EXPECT_EQ(window->SetWindowPosition(1, 2, 30, 40), S_OK);
  EXPECT_EQ(display_.GeometryOf(child), (Geometry{1, 2, 30, 40}));

  EXPECT_EQ(window->put_Visible(OAFALSE), S_OK);
  EXPECT_EQ(display_.MapState(child), XCB_MAP_STATE_UNMAPPED);
  EXPECT_EQ(window->put_Visible(OATRUE), S_OK);
  EXPECT_EQ(display_.MapState(child), XCB_MAP_STATE_VIEWABLE);

  // Detached, it is a top-level window where it was; given back, a child again.
  EXPECT_EQ(window->put_Owner(0), S_OK);
  EXPECT_EQ(display_.Parent(child), display_.root());
  EXPECT_EQ(display_.GeometryOf(child), (Geometry{1, 2, 30, 40}));
  EXPECT_EQ(window->put_Owner(static_cast<OAHWND>(host_.get().id)), S_OK);
  EXPECT_EQ(display_.Parent(child), host_.get().id);
  EXPECT_EQ(display_.MapState(child), XCB_MAP_STATE_VIEWABLE);

  // An owner that is no window leaves it where it is, while the setting reads back as given.
  EXPECT_EQ(window->put_Owner(static_cast<OAHWND>(0x7FFF12345678)), S_OK);
  EXPECT_EQ(display_.Parent(child), host_.get().id);
  OAHWND owner = 0;
  EXPECT_EQ(window->get_Owner(&owner), S_OK);
  EXPECT_EQ(owner, static_cast<OAHWND>(0x7FFF12345678));
}

TEST_F(dshowVideoWindowOnScreen, UnsizedWindowTakesTheVideoSizeAndGoesWithTheRenderer) {
  xcb_window_t child = 0;
  {
    ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory, {{.name = u"Cam", .width = 176, .height = 144}});
    ComPtr<IMediaControl> graph = NewGraph();
    ASSERT_EQ(PinNamed(AddCamera(graph.get()).get(), u"Capture")->Render(), S_OK);
    child = VideoWindowIdForTesting(graph.get());
    ASSERT_NE(child, 0u);
    EXPECT_EQ(display_.Parent(child), display_.root());      // no owner yet: top-level
    EXPECT_EQ(display_.MapState(child), XCB_MAP_STATE_UNMAPPED);  // not visible yet
    std::int32_t w = 0;
    ASSERT_EQ(graph.As<IBasicVideo2>()->get_VideoWidth(&w), S_OK);
    EXPECT_EQ(display_.GeometryOf(child), (Geometry{0, 0, 176, 144}));
  }
  display_.Sync();
  EXPECT_FALSE(display_.Exists(child)) << "the window outlived its renderer";
}

// The picture keeps its shape in a window of another shape: white where it is drawn,
// black bars beside it or above and below.
struct AspectCase {
  const char* name;
  int videoWidth, videoHeight;
  int windowWidth, windowHeight;
  int pictureWidth, pictureHeight;  // where the picture lands, centred
};

void PrintTo(const AspectCase& c, std::ostream* os) { *os << c.name; }

class dshowVideoWindowAspect : public dshowVideoWindowOnScreen, public ::testing::WithParamInterface<AspectCase> {};

TEST_P(dshowVideoWindowAspect, PictureKeepsItsAspectWithBlackBars) {
  const AspectCase& c = GetParam();
  ComPtr<IMediaControl> graph = Preview(
      {.name = u"Cam", .width = c.videoWidth, .height = c.videoHeight, .pattern = "white"}, c.windowWidth, c.windowHeight);
  ASSERT_TRUE(RunUntilDrawn(graph.get())) << VideoWindowSinkForTesting(graph.get()) << " drew no frame";
  const xcb_window_t child = VideoWindowIdForTesting(graph.get());
  const int left = (c.windowWidth - c.pictureWidth) / 2, top = (c.windowHeight - c.pictureHeight) / 2;
  auto at = [&](const std::vector<std::uint32_t>& p, int x, int y) {
    return p[static_cast<std::size_t>(y) * c.windowWidth + x];
  };
  auto isWhite = [](std::uint32_t p) { return (p & 0xF0F0F0) == 0xF0F0F0; };
  auto isBlack = [](std::uint32_t p) { return (p & 0xF0F0F0) == 0; };
  // Two pixels in from each edge of the picture: scalers blur the very edge.
  auto shaped = [&](const std::vector<std::uint32_t>& p) {
    const int r = left + c.pictureWidth - 1, b = top + c.pictureHeight - 1, cx = c.windowWidth / 2, cy = c.windowHeight / 2;
    if (!isWhite(at(p, cx, cy)) || !isWhite(at(p, left + 2, cy)) || !isWhite(at(p, r - 2, cy)) ||
        !isWhite(at(p, cx, top + 2)) || !isWhite(at(p, cx, b - 2)))
      return false;
    if (left > 3 && (!isBlack(at(p, left - 3, cy)) || !isBlack(at(p, r + 3, cy)))) return false;
    if (top > 3 && (!isBlack(at(p, cx, top - 3)) || !isBlack(at(p, cx, b + 3)))) return false;
    return true;
  };
  EXPECT_TRUE(LookUntil(child, c.windowWidth, c.windowHeight, shaped)) << "the picture is not where its shape puts it";
  // The window itself stays where the camera put it.
  std::int32_t l = -1, t = -1, w = 0, h = 0;
  ASSERT_EQ(graph.As<IVideoWindow>()->GetWindowPosition(&l, &t, &w, &h), S_OK);
  EXPECT_EQ((std::vector<int>{l, t, w, h}), (std::vector<int>{0, 0, c.windowWidth, c.windowHeight}));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, dshowVideoWindowAspect,
    ::testing::Values(AspectCase{"SameShapeFillsTheWindow", 160, 120, 480, 360, 480, 360},
                      AspectCase{"WideVideoInATallerWindowGetsBarsAboveAndBelow", 320, 180, 400, 300, 400, 225},
                      AspectCase{"NarrowVideoInAWiderWindowGetsBarsBeside", 160, 120, 480, 300, 400, 300}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(dshowVideoWindowOnScreen, ResizedWhileRunningThePictureFollows) {
  ComPtr<IMediaControl> graph = Preview({.name = u"Cam", .width = 160, .height = 120, .pattern = "white"}, 320, 240);
  ASSERT_TRUE(RunUntilDrawn(graph.get()));
  const xcb_window_t child = VideoWindowIdForTesting(graph.get());
  EXPECT_TRUE(LookUntil(child, 320, 240, AllWhite));
  EXPECT_EQ(graph.As<IVideoWindow>()->SetWindowPosition(0, 0, 600, 450), S_OK);
  EXPECT_TRUE(LookUntil(child, 600, 450, AllWhite)) << "the picture does not fill the window after the resize";
}

TEST_F(dshowVideoWindowOnScreen, PausedPictureIsDrawnAgainWhereUncovered) {
  ComPtr<IMediaControl> graph = Preview({.name = u"Cam", .width = 160, .height = 120, .pattern = "white"}, 320, 240);
  ASSERT_TRUE(RunUntilDrawn(graph.get()));
  ASSERT_TRUE(SUCCEEDED(graph->Pause()));
  ASSERT_EQ(WaitForState(graph.get(), State_Paused), S_OK);
  const xcb_window_t child = VideoWindowIdForTesting(graph.get());
  ASSERT_TRUE(LookUntil(child, 320, 240, AllWhite));
  // Another window over the picture for a moment; no frame comes while paused.
  display_.NewWindow(200, 150, host_.get().id, 10, 10);
  display_.Sync();
  EXPECT_TRUE(LookUntil(child, 320, 240, AllWhite)) << "the uncovered part stays blank while paused";
  EXPECT_EQ(graph->Stop(), S_OK);
}

// The moving picture of the window as drawn, on the sink this display gets, and on the GL
// sink, which this display may not pick itself.
class dshowVideoWindowDrawing : public dshowVideoWindowOnScreen,
                                public ::testing::WithParamInterface<std::string> {};

TEST_P(dshowVideoWindowDrawing, MovingPictureIsDrawnIntoTheWindow) {
  std::optional<ScopedVideoWindowSinkForTesting> sink;
  if (!GetParam().empty()) {
    if (!gst::ElementFactory::Adopt(gst_element_factory_find(GetParam().c_str()))) GTEST_SKIP() << GetParam();
#if defined(__SANITIZE_ADDRESS__)
    // Mesa's GL driver leaks, and is unloaded before the leak check can name it.
    if (GetParam() == "glimagesink") GTEST_SKIP() << "the GL driver's leaks cannot be told apart under ASan";
#endif
    sink.emplace(GetParam());
  }
  const int w = 320, h = 240;
  ComPtr<IMediaControl> graph = Preview({.name = u"Cam", .width = 320, .height = 240, .pattern = "ball"}, w, h);
  if (!GetParam().empty()) {
    EXPECT_EQ(VideoWindowSinkForTesting(graph.get()), GetParam());
  }
  ASSERT_TRUE(RunUntilDrawn(graph.get())) << VideoWindowSinkForTesting(graph.get()) << " drew no frame";
  const xcb_window_t child = VideoWindowIdForTesting(graph.get());

  // A white ball on black.
  auto ball = [](const std::vector<std::uint32_t>& pixels) {
    const auto bright = std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p & 0xFF) > 0xC0; });
    const auto dark = std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p & 0xFF) < 0x40; });
    return bright > 100 && dark > 100;
  };
  std::vector<std::uint32_t> first;
  ASSERT_TRUE(LookUntil(child, w, h, ball, &first)) << "no ball in the window";
  // The ball moves: a later look differs.
  EXPECT_TRUE(LookUntil(child, w, h, [&](const auto& pixels) { return ball(pixels) && pixels != first; }))
      << "the picture in the window stands still";

  // The kept frame stays at the video's own size while the window has another.
  std::int32_t bytes = 0;
  EXPECT_EQ(graph.As<IBasicVideo2>()->GetCurrentImage(&bytes, nullptr), S_OK);
  EXPECT_EQ(bytes, 40 + 320 * 240 * 4);
  EXPECT_EQ(graph->Stop(), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Sinks, dshowVideoWindowDrawing, ::testing::Values(std::string(), std::string("glimagesink")),
                         [](const auto& info) { return info.param.empty() ? std::string("Chosen") : info.param; });

TEST_F(dshowVideoWindowOnScreen, OffscreenRenderingMakesNoWindowAndKeepsFrames) {
  SetVideoRenderingOffscreen(true);
  ComPtr<IMediaControl> graph = Preview({.name = u"Cam", .width = 160, .height = 120}, 300, 200);
  SetVideoRenderingOffscreen(false);
  EXPECT_EQ(VideoWindowIdForTesting(graph.get()), 0u);
  EXPECT_EQ(VideoWindowSinkForTesting(graph.get()), "");
  // The host stays without a child.
  auto tree = xcb::Reply<xcb_query_tree_reply_t>::Adopt(
      xcb_query_tree_reply(display_.get(), xcb_query_tree(display_.get(), host_.get().id), nullptr));
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->children_len, 0);
  // Settings are kept as given all the same.
  std::int32_t l = -1, t = -1, w = 0, h = 0, visible = 0;
  auto window = graph.As<IVideoWindow>();
  EXPECT_EQ(window->GetWindowPosition(&l, &t, &w, &h), S_OK);
  EXPECT_EQ((std::vector<std::int32_t>{l, t, w, h}), (std::vector<std::int32_t>{0, 0, 300, 200}));
  EXPECT_EQ(window->get_Visible(&visible), S_OK);
  EXPECT_EQ(visible, OATRUE);
  // And the current frame is there once running.
  EXPECT_TRUE(SUCCEEDED(graph->Run()));
  EXPECT_EQ(WaitForState(graph.get(), State_Running), S_OK);
  std::int32_t bytes = 0;
  EXPECT_EQ(graph.As<IBasicVideo2>()->GetCurrentImage(&bytes, nullptr), S_OK);
  EXPECT_EQ(bytes, 40 + 160 * 120 * 4);
  EXPECT_EQ(FramesDrawnForTesting(graph.get()), 0u);
}

}  // namespace
}  // namespace tessoma::testing
