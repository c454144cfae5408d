// The video window's settings: kept by the renderer exactly as given, absent without one.
#include "tests/platform/dshow/dshow_fixture.h"

namespace tessoma::testing {
namespace {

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
  // What the camera does to place its preview in a host window.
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

}  // namespace
}  // namespace tessoma::testing
