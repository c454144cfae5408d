// Run, Pause and Stop on real pipelines, and what GetState reports on the way.
#include <cstdio>

#include "tests/platform/dshow/dshow_fixture.h"

namespace tessoma::testing {
namespace {

class dshowRunState : public DshowTest {
 protected:
  // A graph with one camera whose capture pin is rendered.
  ComPtr<IMediaControl> RenderedCamera(FakeDevice device) {
    ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory, {std::move(device)});
    ComPtr<IMediaControl> graph = NewGraph();
    ComPtr<IFilterInfo> camera = AddCamera(graph.get());
    EXPECT_EQ(PinNamed(camera.get(), u"Capture")->Render(), S_OK);
    return graph;
  }
};

TEST_F(dshowRunState, LiveCameraRunsPausesWithoutPrerollAndStops) {
  ComPtr<IMediaControl> graph = RenderedCamera({.name = u"Cam"});
  OAFilterState state = -1;
  EXPECT_EQ(graph->GetState(0, &state), S_OK);
  EXPECT_EQ(state, State_Stopped);

  HRESULT run = graph->Run();
  EXPECT_TRUE(run == S_OK || run == S_FALSE) << std::hex << run;
  EXPECT_EQ(WaitForState(graph.get(), State_Running), S_OK);

  // A live graph does not preroll: paused is reached at once, with S_OK.
  EXPECT_TRUE(SUCCEEDED(graph->Pause()));
  EXPECT_EQ(graph->GetState(0, &state), S_OK);
  EXPECT_EQ(state, State_Paused);

  EXPECT_TRUE(SUCCEEDED(graph->Run()));
  EXPECT_EQ(WaitForState(graph.get(), State_Running), S_OK);

  EXPECT_EQ(graph->Stop(), S_OK);
  EXPECT_EQ(graph->GetState(0, &state), S_OK);
  EXPECT_EQ(state, State_Stopped);
}

TEST_F(dshowRunState, ChangeUnderWayReportsTheStateBeingEntered) {
  ComPtr<IMediaControl> graph = RenderedCamera({.name = u"Silent", .deliversFrames = false});
  EXPECT_EQ(graph->Run(), S_FALSE);
  // No frame ever arrives, so running is never reached; each poll says where it is going.
  for (int poll = 0; poll < 3; ++poll) {
    OAFilterState state = -1;
    EXPECT_EQ(graph->GetState(16, &state), VFW_S_STATE_INTERMEDIATE);
    EXPECT_EQ(state, State_Running);
  }
  EXPECT_TRUE(SUCCEEDED(graph->Pause()));
  OAFilterState state = -1;
  EXPECT_EQ(graph->GetState(16, &state), S_OK);
  EXPECT_EQ(state, State_Paused);
  EXPECT_EQ(graph->Stop(), S_OK);
  EXPECT_EQ(graph->GetState(0, &state), S_OK);
  EXPECT_EQ(state, State_Stopped);
}

TEST_F(dshowRunState, NonLiveSourcePausesOncePrerolled) {
  ComPtr<IMediaControl> graph = NewGraph();
  ComPtr<IFilterInfo> source = AddFactory(graph.get(), u"videotestsrc");
  ASSERT_TRUE(source);
  EXPECT_EQ(PinNamed(source.get(), u"Output")->Render(), S_OK);
  EXPECT_EQ(graph->Pause(), S_FALSE);
  OAFilterState state = -1;
  EXPECT_EQ(graph->GetState(-1, &state), S_OK);  // INFINITE: returns once prerolled
  EXPECT_EQ(state, State_Paused);
  // The prerolled frame is the current image.
  std::int32_t size = 0;
  EXPECT_EQ(graph.As<IBasicVideo2>()->GetCurrentImage(&size, nullptr), S_OK);
  EXPECT_GT(size, 40);
  EXPECT_EQ(graph->Stop(), S_OK);
}

TEST_F(dshowRunState, FailingStateChangeFailsRunAndGetState) {
  ComPtr<IMediaControl> graph = NewGraph();
  ComPtr<IFilterInfo> source = AddFactory(graph.get(), u"filesrc");
  ASSERT_TRUE(source);
  Bstr missing(u"/nonexistent/tessoma/none.avi");
  ASSERT_EQ(source->put_Filename(missing.get()), S_OK);
  EXPECT_EQ(PinNamed(source.get(), u"Output")->Render(), S_OK);
  EXPECT_EQ(graph->Run(), E_FAIL);  // the file does not open; the bus error is logged
  OAFilterState state = -1;
  EXPECT_EQ(graph->GetState(0, &state), E_FAIL);
}

TEST_F(dshowRunState, EmptyGraphRunsAtOnce) {
  ComPtr<IMediaControl> graph = NewGraph();
  EXPECT_EQ(graph->Run(), S_OK);
  OAFilterState state = -1;
  EXPECT_EQ(graph->GetState(0, &state), S_OK);
  EXPECT_EQ(state, State_Running);
}

class dshowGetStateFailure : public dshowRunState, public ::testing::WithParamInterface<HRESULT> {};

TEST_P(dshowGetStateFailure, SeamFailsOnlyTheQueryUntilCleared) {
  ComPtr<IMediaControl> graph = RenderedCamera({.name = u"Cam"});
  SetGetStateFailureForTesting(graph.get(), GetParam());
  OAFilterState state = -1;
  EXPECT_EQ(graph->GetState(16, &state), GetParam());
  // The graph still does what it is asked.
  EXPECT_TRUE(SUCCEEDED(graph->Run()));
  EXPECT_EQ(graph->GetState(16, &state), GetParam());
  SetGetStateFailureForTesting(graph.get(), S_OK);
  EXPECT_EQ(WaitForState(graph.get(), State_Running), S_OK);
  // A seam set through another view of the same graph reaches it too.
  SetGetStateFailureForTesting(graph.As<IVideoWindow>().get(), GetParam());
  EXPECT_EQ(graph->GetState(0, &state), GetParam());
  SetGetStateFailureForTesting(graph.get(), S_OK);
  EXPECT_EQ(graph->Stop(), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Codes, dshowGetStateFailure, ::testing::Values(E_FAIL, E_UNEXPECTED, VFW_E_WRONG_STATE),
                         [](const auto& info) {
                           char name[16];
                           std::snprintf(name, sizeof name, "x%08X", static_cast<unsigned>(info.param));
                           return std::string(name);
                         });

}  // namespace
}  // namespace tessoma::testing
