/*
 * Takes a camera on a fake device through start, pause, resume and stop, and checks the graph
 * state, the results and the Error codes. Started replaces the device list before it creates the
 * camera, and the tests then make the graph's state query fail on demand. E_FAIL from that query
 * becomes an Error code or is passed over by the stop, while another failure is raised to the
 * caller.
 */
#include <gtest/gtest.h>

#include "support/CameraFixture.h"
#include "tests/support/RaisedNumber.h"

namespace tessoma {
namespace {

class RunStateTest : public CameraFixture {
 protected:
  // A camera started on one fake device, running.
  std::unique_ptr<clsCamera> Started(const FakeDevice& device = {u"Cam"}) {
    // The old device list has to end before the next one begins. Assignment alone would construct
    // the new one first and destroy the old one after it.
    devices.reset();
    devices = std::make_unique<ScopedDevicesForTesting>(CLSID_VideoInputDeviceCategory, std::vector{device});
    auto camera = std::make_unique<clsCamera>();
    camera->StartCamera(HostWindow(), 160, 120);
    return camera;
  }
  // A borrowed pointer: the camera's builder holds the reference, so it must not be kept beyond
  // the camera.
  IUnknown* GraphOf(clsCamera& camera) { return clsCameraTestAccess::GraphBuilder(camera).get(); }
  std::unique_ptr<ScopedDevicesForTesting> devices;
};

TEST_F(RunStateTest, PauseAndResumeReachTheirStates) {
  auto camera = Started();
  ASSERT_TRUE(WaitForGraphState(*camera, State_Running));
  // A marker value, to show that a successful pause does not write Error while a successful resume
  // sets it to 0.
  camera->Error = 123;
  EXPECT_EQ(camera->PauseCamera(), VARIANT_TRUE);
  EXPECT_EQ(camera->Error, 123) << "a successful pause leaves Error alone";
  EXPECT_EQ(camera->GraphState(1000), State_Paused);
  EXPECT_EQ(camera->ResumeCamera(), VARIANT_TRUE);
  EXPECT_EQ(camera->Error, 0);
  EXPECT_TRUE(WaitForGraphState(*camera, State_Running));
}

TEST_F(RunStateTest, FailingStateQueryGivesTheOperationsCodes) {
  auto camera = Started();
  SetGetStateFailureForTesting(GraphOf(*camera), E_FAIL);
  EXPECT_EQ(camera->PauseCamera(), VARIANT_FALSE);
  EXPECT_EQ(camera->Error, 300);
  EXPECT_EQ(camera->ResumeCamera(), VARIANT_FALSE);
  EXPECT_EQ(camera->Error, 400);
  SetGetStateFailureForTesting(GraphOf(*camera), 0);
  EXPECT_EQ(camera->PauseCamera(), VARIANT_TRUE);
  EXPECT_EQ(camera->Error, 400) << "a pause after a failed resume keeps 400";

  SetGetStateFailureForTesting(GraphOf(*camera), E_FAIL);
  camera->StopCamera();
  EXPECT_EQ(camera->Error, 0) << "a failing wait ends the stop's wait only";
  EXPECT_FALSE(clsCameraTestAccess::Graph(*camera));
}

TEST_F(RunStateTest, OtherStateQueryFailuresAreRaisedAndKeepError) {
  auto camera = Started();
  const HRESULT other = E_ACCESSDENIED;
  // Stands for a failure other than E_FAIL, the one the operations turn into their own codes.
  SetGetStateFailureForTesting(GraphOf(*camera), other);
  camera->Error = 7;
  EXPECT_EQ(RaisedNumber([&] { camera->PauseCamera(); }), other);
  EXPECT_EQ(RaisedNumber([&] { camera->ResumeCamera(); }), other);
  EXPECT_EQ(RaisedNumber([&] { camera->StopCamera(); }), other);
  EXPECT_EQ(camera->Error, 7);
  EXPECT_TRUE(clsCameraTestAccess::Graph(*camera)) << "a raised stop releases nothing";
  SetGetStateFailureForTesting(GraphOf(*camera), 0);
}

TEST_F(RunStateTest, StopHidesAndDetachesTheWindowAndReleasesTheGraphOnce) {
  auto camera = Started();
  // Held here so that the window's properties can still be read after the camera has released its
  // own reference.
  ComPtr<IVideoWindow> window = clsCameraTestAccess::VideoWindow(*camera);
  ASSERT_TRUE(window);
  camera->StopCamera();
  // -5 is neither OATRUE (-1) nor OAFALSE (0), so a getter that wrote nothing would be noticed.
  std::int32_t visible = -5;
  OAHWND owner = -5;
  window->get_Visible(&visible);
  window->get_Owner(&owner);
  EXPECT_EQ(visible, OAFALSE);
  EXPECT_EQ(owner, 0);
  EXPECT_FALSE(clsCameraTestAccess::VideoWindow(*camera));
  EXPECT_FALSE(clsCameraTestAccess::BasicVideo(*camera));
  EXPECT_FALSE(clsCameraTestAccess::Graph(*camera));
  EXPECT_TRUE(clsCameraTestAccess::GraphBuilder(*camera)) << "the builder keeps the graph alive";
  auto control = clsCameraTestAccess::GraphBuilder(*camera).As<IMediaControl>();
  OAFilterState s = -1;
  EXPECT_EQ(control->GetState(1000, &s), S_OK);
  EXPECT_EQ(s, State_Stopped);

  // The first stop sets Error to 0; with no graph left, the second returns without touching it,
  // and pause and resume answer 200.
  camera->Error = 55;
  camera->StopCamera();
  EXPECT_EQ(camera->Error, 55) << "a second stop changes nothing";
  EXPECT_EQ(camera->PauseCamera(), VARIANT_FALSE);
  EXPECT_EQ(camera->Error, 200);
  camera->Error = 0;
  EXPECT_EQ(camera->ResumeCamera(), VARIANT_FALSE);
  EXPECT_EQ(camera->Error, 200);
  EXPECT_EQ(camera->GraphState(), 0);
}

TEST_F(RunStateTest, StopAfterNoCapturePinStopsTheGraphThenRaisesObjectNotSet) {
  auto camera = Started({u"Odd", {u"Capture Out", u"Still"}});
  ASSERT_EQ(messages.size(), 1u);
  // The stop has already halted the graph and cleared Error when it raises, but it has not
  // released the graph, so the state can still be read through the camera.
  EXPECT_EQ(RaisedNumber([&] { camera->StopCamera(); }), err::kObjectNotSet);
  EXPECT_EQ(camera->Error, 0);
  EXPECT_TRUE(clsCameraTestAccess::Graph(*camera));
  EXPECT_EQ(camera->GraphState(100), State_Stopped);
}

TEST_F(RunStateTest, NewGraphAfterStopStartsAgain) {
  auto camera = Started();
  camera->StopCamera();
  // The stop dropped the camera's graph, so a new one has to be made before the next start.
  camera->InitializeNew();
  camera->StartCamera(HostWindow(), 160, 120);
  EXPECT_TRUE(WaitForGraphState(*camera, State_Running));
}

}  // namespace
}  // namespace tessoma
