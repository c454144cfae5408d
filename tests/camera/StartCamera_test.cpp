/*
 * Covers starting a preview on a chosen device and describing the pins of its capture filter.
 * StartCamera is driven with registered fake devices, and the result is read back from the graph,
 * the capture pin and the video window; a missing device or pin shows a message, while a bad index
 * or a missing graph raises an error. The lstPinsClick tests mostly put a device's filter into the
 * graph by hand, so that pin matching can be seen without rendering.
 */
#include <gtest/gtest.h>

#include "support/CameraFixture.h"
#include "tests/support/RaisedNumber.h"

namespace tessoma {
namespace {

constexpr char16_t kNoCamera[] = u"未找到可用的摄像机";
constexpr char16_t kNoCapturePin[] = u"没有发现可用的视频捕捉设备_No Capture-Pin found on the Device";

class StartCameraTest : public CameraFixture {};

TEST_F(StartCameraTest, NoDevice_ShowsMessageAndAddsNothing) {
  ScopedDevicesForTesting none(CLSID_VideoInputDeviceCategory, {});
  clsCamera camera;
  Variant r = camera.StartCamera(HostWindow(), 320, 240, 0);
  // A missing device is reported to the user and not raised: the call returns an Empty value after
  // one message box with only an OK button.
  EXPECT_TRUE(r.IsEmpty());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Text, kNoCamera);
  EXPECT_EQ(messages[0].Kind, MessageBoxKind::Message);
  EXPECT_EQ(messages[0].Buttons, std::vector<int>{vbOK});
  EXPECT_TRUE(GraphFilterNames(camera).empty());
  EXPECT_FALSE(clsCameraTestAccess::CapturePin(camera));
}

TEST_F(StartCameraTest, IndexOutsideTheListRaisesNineAndAddsNothing) {
  ScopedDevicesForTesting two(CLSID_VideoInputDeviceCategory, {{u"A"}, {u"B"}});
  // Indexes count from 0, so with two devices 2 is the first one past the end and -1 the first
  // below. Each pass takes a fresh camera, so that a filter added by one cannot hide in the other.
  for (std::int32_t index : {2, -1}) {
    clsCamera camera;
    EXPECT_EQ(RaisedNumber([&] { camera.StartCamera(HostWindow(), 320, 240, index); }), err::kSubscriptOutOfRange)
        << index;
    EXPECT_TRUE(GraphFilterNames(camera).empty());
  }
}

TEST_F(StartCameraTest, SecondDeviceIsAddedUnderItsNameRenderedPlacedAndRun) {
  ScopedDevicesForTesting two(CLSID_VideoInputDeviceCategory, {{u"First Camera"}, {u"Second Camera"}});
  clsCamera camera;
  const HWND host = HostWindow();
  EXPECT_TRUE(camera.StartCamera(host, 320, 240, 1).IsEmpty());
  EXPECT_TRUE(messages.empty());

  auto names = GraphFilterNames(camera);
  ASSERT_FALSE(names.empty());
  // Only the front entry is checked; the filters that rendering adds follow it and are not part of
  // this rule.
  EXPECT_EQ(names[0], u"Second Camera");
  Bstr captureName;
  ASSERT_TRUE(clsCameraTestAccess::CaptureFilter(camera));
  clsCameraTestAccess::CaptureFilter(camera)->get_Name(captureName.put());
  EXPECT_EQ(captureName.str(), u"Second Camera");
  ComPtr<IUnknown> peer;
  ASSERT_TRUE(clsCameraTestAccess::CapturePin(camera));
  EXPECT_EQ(clsCameraTestAccess::CapturePin(camera)->get_ConnectedTo(peer.put()), S_OK) << "the pin is rendered";
  // Height over width. The requested 320x240 gives 240 / 320 = 0.75, and so would a 640x480 frame,
  // so this value does not tell the two apart.
  EXPECT_DOUBLE_EQ(clsCameraTestAccess::Aspect(camera), 0.75);

  const auto& vw = clsCameraTestAccess::VideoWindow(camera);
  ASSERT_TRUE(vw);
  // Left and top start at -1 because 0 is the expected answer; a call that wrote nothing would
  // otherwise pass.
  std::int32_t style = 0, visible = 0, left = -1, top = -1, width = 0, height = 0;
  OAHWND owner = 0;
  vw->get_WindowStyle(&style);
  vw->get_Owner(&owner);
  vw->get_Visible(&visible);
  vw->GetWindowPosition(&left, &top, &width, &height);
  // Both child bits must be set, and in the next check none of the frame bits may be: the video
  // sits inside the host window without a border or menu of its own.
  EXPECT_EQ(style & (WS_CHILD | WS_CLIPSIBLINGS), WS_CHILD | WS_CLIPSIBLINGS);
  EXPECT_EQ(style & (WS_DLGFRAME | WS_SYSMENU | WS_THICKFRAME), 0);
  EXPECT_EQ(owner, host);
  EXPECT_EQ(visible, OATRUE);
  EXPECT_EQ((std::vector<std::int32_t>{left, top, width, height}), (std::vector<std::int32_t>{0, 0, 320, 240}));
  EXPECT_TRUE(WaitForGraphState(camera, State_Running));
}

// The pin's name is compared without regard to case.
TEST_F(StartCameraTest, CapturePinInCapitalsIsAccepted) {
  ScopedDevicesForTesting one(CLSID_VideoInputDeviceCategory, {{u"Loud Camera", {u"CAPTURE"}}});
  clsCamera camera;
  camera.StartCamera(HostWindow(), 160, 120);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(clsCameraTestAccess::VideoWindow(camera));
}

TEST_F(StartCameraTest, NoCapturePin_ShowsMessageAndLeavesTheFilterUnrenderedAndStopped) {
  // "Capture Out" contains the wanted word but does not count, since the whole name has to match.
  // By then the filter is already in the graph, and it stays there, unconnected.
  ScopedDevicesForTesting one(CLSID_VideoInputDeviceCategory, {{u"Odd Camera", {u"Capture Out", u"Still"}}});
  clsCamera camera;
  EXPECT_TRUE(camera.StartCamera(HostWindow(), 160, 120).IsEmpty());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Text, kNoCapturePin);
  EXPECT_EQ(GraphFilterNames(camera), std::vector<std::u16string>{u"Odd Camera"});
  EXPECT_EQ(camera.GraphState(), State_Stopped);
  EXPECT_FALSE(clsCameraTestAccess::VideoWindow(camera));
}

TEST_F(StartCameraTest, StartAfterStopWithoutNewGraphRaisesObjectNotSet) {
  ScopedDevicesForTesting one(CLSID_VideoInputDeviceCategory, {{u"Cam"}});
  clsCamera camera;
  camera.StartCamera(HostWindow(), 160, 120);
  // StopCamera gives up the graph for good; the same object cannot start again by itself, and
  // trying raises an error where a missing device would only show a message.
  camera.StopCamera();
  EXPECT_EQ(camera.GraphState(), 0) << "no graph: 0 without a platform call";
  EXPECT_EQ(RaisedNumber([&] { camera.StartCamera(HostWindow(), 160, 120); }), err::kObjectNotSet);
}

TEST_F(StartCameraTest, VirtualCameraPreviewRuns) {
  // No fake devices are registered here, so the listing shows what is really installed, and an
  // empty one skips the test.
  clsCamera camera;
  std::shared_ptr<Collection> filters;
  auto names = camera.GetDevicesInCategory(u"{860BB310-5D01-11d0-BD3B-00A0C911CE86}", filters);
  if (names.UBound() < 0) GTEST_SKIP() << "no virtual camera on the plugin path";
  camera.StartCamera(HostWindow(), 320, 240);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(WaitForGraphState(camera, State_Running));
}

class LstPinsClickTest : public CameraFixture {
 protected:
  // Puts the named device's filter into the camera's graph as its capture filter.
  void UseDevice(clsCamera& camera, const FakeDevice& device) {
    // The old registration must end before the new one is made, as this helper may run twice in
    // one test.
    devices.reset();
    devices = std::make_unique<ScopedDevicesForTesting>(CLSID_VideoInputDeviceCategory, std::vector{device});
    std::shared_ptr<Collection> filters;
    camera.GetDevicesInCategory(u"{860BB310-5D01-11d0-BD3B-00A0C911CE86}", filters);
    // The collection counts from 1, and with a single registered device item 1 is that device's
    // filter.
    auto f = filters->Item(1).AsObject().As<IBaseFilter>();
    // A failed ASSERT leaves only this helper; the calling test carries on without a new capture
    // filter.
    ASSERT_EQ(clsCameraTestAccess::GraphBuilder(camera)->AddFilter(f.get(), device.name.c_str()), S_OK);
    ComPtr<IUnknown> list;
    clsCameraTestAccess::GraphBuilder(camera).As<IMediaControl>()->get_FilterCollection(list.put());
    // Takes the last entry because on a second call the graph still holds the earlier device's
    // filter ahead of the new one.
    clsCameraTestAccess::CaptureFilterRef(camera) = CollectionItems<IFilterInfo>(list.get()).back();
  }
  std::u16string PinName(clsCamera& camera) {
    Bstr name;
    clsCameraTestAccess::CapturePin(camera)->get_Name(name.put());
    return name.str();
  }
  std::unique_ptr<ScopedDevicesForTesting> devices;
};

TEST_F(LstPinsClickTest, FreshObjectGivesEmptyTextAndNoPin) {
  clsCamera camera;
  EXPECT_EQ(camera.lstPinsClick(), u"");
  EXPECT_FALSE(clsCameraTestAccess::CapturePin(camera));
}

TEST_F(LstPinsClickTest, LastMatchingPinWinsAndUnconnectedOutputIsDescribed) {
  clsCamera camera;
  UseDevice(camera, {u"Two Pins", {u"capture", u"Capture"}});
  // Each matching pin adds its own piece of text, a space, a line break and the direction
  // "output", so two matches give it twice. The pin kept is the later one, which its capital
  // letter identifies.
  EXPECT_EQ(camera.lstPinsClick(), u" \r\n方向:输出 \r\n方向:输出");
  EXPECT_EQ(PinName(camera), u"Capture");
}

TEST_F(LstPinsClickTest, GivenNameMatchesBesideCapture) {
  clsCamera camera;
  // "capture" is accepted whatever name is given, and the order of the pins decides: here it comes
  // after "Still" and is kept, while in the second device "Still" comes later and replaces it.
  // "Other" matches neither and never wins, though it is last.
  UseDevice(camera, {u"Stills", {u"Still", u"capture", u"Other"}});
  camera.lstPinsClick(u"still");
  EXPECT_EQ(PinName(camera), u"capture");
  UseDevice(camera, {u"Stills 2", {u"capture", u"Still", u"Other"}});
  camera.lstPinsClick(u"Still");
  EXPECT_EQ(PinName(camera), u"Still");
}

TEST_F(LstPinsClickTest, ConnectedPinIsDescribedWithPeerFilterAndMediaType) {
  ScopedDevicesForTesting one(CLSID_VideoInputDeviceCategory, {{u"Cam"}});
  clsCamera camera;
  camera.StartCamera(HostWindow(), 160, 120);
  std::u16string text = camera.lstPinsClick();
  // The expected text is built from the names the peer pin and its filter report, so the test does
  // not depend on which filter rendering put next to the camera. The identifier in the text is
  // DirectShow's video major type.
  ComPtr<IUnknown> peerUnk;
  ASSERT_EQ(clsCameraTestAccess::CapturePin(camera)->get_ConnectedTo(peerUnk.put()), S_OK);
  auto peer = peerUnk.As<IPinInfo>();
  Bstr peerName, filterName;
  peer->get_Name(peerName.put());
  ComPtr<IUnknown> fi;
  peer->get_FilterInfo(fi.put());
  fi.As<IFilterInfo>()->get_Name(filterName.put());
  EXPECT_EQ(text, u"连接成功 pin: " + peerName.str() + u" " + u" on filter: " + filterName.str() + u" " +
                      u"\r\n媒体类型: {73646976-0000-0010-8000-00AA00389B71} \r\n方向:输出");
}

TEST_F(LstPinsClickTest, SetLocalPreviewBoxToWithoutWindowChangesNothing) {
  clsCamera camera;
  // Before StartCamera there is no video window to place, so the call must pass quietly, even with
  // a null box.
  EXPECT_NO_THROW(camera.SetLocalPreviewBoxTo(1, nullptr, 10, 10));
}

}  // namespace
}  // namespace tessoma
