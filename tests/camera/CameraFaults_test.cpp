// A camera that is unplugged while it previews, or busy when the graph starts: the virtual
// camera's faults on real graphs.
#include <gtest/gtest.h>

#include <gst/gst.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "support/CameraFixture.h"
#include "support/VirtualCameraState.h"

namespace tessoma {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr char16_t kDisconnected[] =
    u"Tessoma Virtual Camera: Device \"Tessoma Virtual Camera\" was disconnected.";
constexpr char16_t kBusy[] =
    u"Tessoma Virtual Camera: Device \"Tessoma Virtual Camera\" is busy: it is in use by another program.";

milliseconds Elapsed(Clock::time_point since) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - since);
}

class CameraFaultsTest : public CameraFixture {
 protected:
  // The index is looked up on each call, since the device leaves the list while unplugged. A
  // failed ASSERT_GE leaves only this helper, before StartCamera; the calling test goes on.
  void StartOnVirtualCamera(clsCamera& camera) {
    const std::int32_t index = VirtualCameraIndex(camera);
    ASSERT_GE(index, 0) << "the virtual camera is not listed";
    camera.StartCamera(HostWindow(), 160, 120, index);
  }
  // EXPECT rather than ASSERT, because a fatal assertion can only return from a void function. A
  // preview that never runs is recorded as a failure, but the camera is still handed back.
  std::unique_ptr<clsCamera> Previewing() {
    auto camera = std::make_unique<clsCamera>();
    StartOnVirtualCamera(*camera);
    EXPECT_TRUE(WaitForGraphState(*camera, State_Running));
    return camera;
  }
  // Pulls the cable and waits (a few seconds at most) until the graph has noticed.
  void Unplug(clsCamera& camera) {
    state.Set("unplugged");
    auto graph = clsCameraTestAccess::GraphBuilder(camera).As<IMediaControl>();
    const auto start = Clock::now();
    OAFilterState s = -1;
    // A timeout of 0 makes each query a poll. The loop ends on the first failing result or after
    // 3000 ms, so the state is asked once more below to tell the two apart.
    while (SUCCEEDED(graph->GetState(0, &s)) && Elapsed(start) < milliseconds(3000))
      std::this_thread::sleep_for(milliseconds(10));
    ASSERT_FALSE(SUCCEEDED(graph->GetState(0, &s))) << "the graph did not notice the unplug";
  }
  // Gives null when f raises nothing. Otherwise the pointer refers to the value inside holder, so
  // holder has to outlive it, and it has to be empty on entry, or an earlier error would pass for
  // a new one. Exceptions of other types go through to the caller.
  static const RaisedError* Raised(const std::function<void()>& f, std::optional<RaisedError>& holder) {
    try {
      f();
    } catch (const RaisedError& e) {
      holder = e;
    }
    return holder ? &*holder : nullptr;
  }

  ScopedVirtualCameraState state;
};

TEST_F(CameraFaultsTest, UnpluggedWhilePreviewingFailsEveryWaitAtOnceAndSnapGivesNoPicture) {
  auto camera = Previewing();
  ::testing::internal::CaptureStderr();
  Unplug(*camera);
  // The capture began once the preview was running, so the log covers just the unplug. A fatal
  // failure in Unplug returns only from Unplug, so the capture is still ended here.
  const std::string log = ::testing::internal::GetCapturedStderr();
  // The bus error is logged with its domain, code and debug text.
  EXPECT_NE(log.find("Device \"Tessoma Virtual Camera\" was disconnected. (gst-resource-error-quark " +
                     std::to_string(GST_RESOURCE_ERROR_READ) + ")"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("unplugged appeared in"), std::string::npos) << log;

  EXPECT_EQ(camera->GraphErrorText(), kDisconnected);
  auto graph = clsCameraTestAccess::GraphBuilder(*camera).As<IMediaControl>();
  auto start = Clock::now();
  OAFilterState s = -1;
  // The timeout is fifty times the 100 ms bound on the next check, so a query that waited it out
  // could not pass.
  EXPECT_EQ(graph->GetState(5000, &s), E_FAIL);
  EXPECT_LT(Elapsed(start), milliseconds(100)) << "a failed graph answers without waiting";

  // The frame on screen is from before the cable was pulled: no picture, no file.
  const auto dir = std::filesystem::temp_directory_path() / ("tessoma_unplugged_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  start = Clock::now();
  EXPECT_FALSE(camera->SaveAsJpg(FromUtf8((dir / "x.jpg").string())));
  EXPECT_EQ(camera->Error, 300);
  EXPECT_FALSE(camera->Snap());
  EXPECT_EQ(camera->Error, 300);
  EXPECT_LT(Elapsed(start), milliseconds(1000));
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  std::filesystem::remove_all(dir);

  EXPECT_EQ(camera->PauseCamera(), VARIANT_FALSE);
  EXPECT_EQ(camera->Error, 300);
  EXPECT_EQ(camera->ResumeCamera(), VARIANT_FALSE);
  EXPECT_EQ(camera->Error, 400);
  std::optional<RaisedError> raised;
  // GraphState raises the failure, while PauseCamera and ResumeCamera above report it through
  // their result and Error: 300 for the pause, 400 for the resume.
  ASSERT_TRUE(Raised([&] { (void)camera->GraphState(); }, raised));
  EXPECT_EQ(raised->Number(), E_FAIL);
  EXPECT_EQ(raised->Description(), kDisconnected);

  start = Clock::now();
  camera->StopCamera();
  EXPECT_EQ(camera->Error, 0);
  EXPECT_LT(Elapsed(start), milliseconds(1000));
  EXPECT_FALSE(clsCameraTestAccess::Graph(*camera));
  // The local graph pointer keeps the graph alive after the camera has let go of its own, so the
  // stopped state can still be read.
  EXPECT_EQ(graph->GetState(0, &s), S_OK) << "stopping clears the failure";
  EXPECT_EQ(s, State_Stopped);
}

// Plugged back in, a new graph previews again; the old one may have been stopped or not.
class CameraReplugTest : public CameraFaultsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CameraReplugTest, NewGraphAfterThePlugComesBackPreviewsAgain) {
  const bool stopFirst = GetParam();
  auto camera = Previewing();
  Unplug(*camera);
  // With false, InitializeNew has to replace a graph that has failed and was never stopped.
  if (stopFirst) camera->StopCamera();

  // Still unplugged: the device is no longer listed.
  camera->InitializeNew();
  // No index is passed here. With nothing usable to open, the start shows one message, saying that
  // no usable camera was found, and does not raise; a busy camera does the reverse.
  camera->StartCamera(HostWindow(), 160, 120);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Text, u"未找到可用的摄像机");

  state.Clear("unplugged");
  camera->InitializeNew();
  StartOnVirtualCamera(*camera);
  ASSERT_TRUE(WaitForGraphState(*camera, State_Running));
  EXPECT_EQ(camera->GraphErrorText(), u"");
  ComPtr<IUnknown> first = camera->Snap();
  ASSERT_TRUE(first) << "Error " << camera->Error;
  EXPECT_EQ(camera->Error, 0);
  // Time for the source to deliver another frame; without the pause both pictures could hold the
  // same one and the comparison below would fail.
  std::this_thread::sleep_for(milliseconds(200));
  ComPtr<IUnknown> second = camera->Snap();
  ASSERT_TRUE(second);
  PictureImage a, b;
  ASSERT_TRUE(GetPictureImage(first.get(), &a));
  ASSERT_TRUE(GetPictureImage(second.get(), &b));
  EXPECT_NE(a.pixels, b.pixels) << "the preview moves";
}

INSTANTIATE_TEST_SUITE_P(StoppedOrNot, CameraReplugTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "StoppedFirst" : "NotStopped"; });

TEST_F(CameraFaultsTest, BusyCameraFailsTheStartNamingTheDeviceAndStartsOnceFree) {
  state.Set("busy");
  auto camera = std::make_unique<clsCamera>();
  std::optional<RaisedError> raised;
  auto start = Clock::now();
  ASSERT_TRUE(Raised([&] { StartOnVirtualCamera(*camera); }, raised));
  // The size query gives up at once: a camera that could not start tells no format.
  EXPECT_LT(Elapsed(start), milliseconds(1000));
  // The start and the later Snap raise different numbers, VFW_E_NOT_CONNECTED and E_FAIL, with the
  // same description: the text names the cause, the number depends on the call.
  EXPECT_EQ(raised->Number(), VFW_E_NOT_CONNECTED);
  EXPECT_EQ(raised->Description(), kBusy);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(camera->GraphErrorText(), kBusy);

  // The object stays usable: each call ends at once with the busy camera as its cause.
  std::optional<RaisedError> snapRaised;
  start = Clock::now();
  ASSERT_TRUE(Raised([&] { (void)camera->Snap(); }, snapRaised)) << "Error " << camera->Error;
  EXPECT_EQ(snapRaised->Number(), E_FAIL) << "pausing opens the camera, which is still busy";
  EXPECT_EQ(snapRaised->Description(), kBusy);
  EXPECT_LT(Elapsed(start), milliseconds(1000));

  state.Clear("busy");
  camera->InitializeNew();
  StartOnVirtualCamera(*camera);
  ASSERT_TRUE(WaitForGraphState(*camera, State_Running));
  EXPECT_TRUE(camera->Snap());
  EXPECT_EQ(camera->Error, 0);
}

}  // namespace
}  // namespace tessoma
