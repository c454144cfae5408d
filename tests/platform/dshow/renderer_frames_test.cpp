// The renderer's numbered frames: waiting for the next one, holding one as the current image
// while the stream goes on, and numbering again from 1 when the stream starts again.
#include <chrono>
#include <thread>

#include "tests/platform/dshow/dshow_fixture.h"

namespace tessoma::testing {
namespace {

// Drives a rendered fake camera through Run and Stop and checks how its frames are numbered, held
// and read back as images. Control, frame numbers and pixels are reached through three interfaces
// of one graph, so a hold set through one shows in the image read through another. The ball
// pattern moves, which lets a comparison of images tell a held frame from a running stream.
class dshowRendererFrames : public DshowTest {
 protected:
  void SetUp() override {
    ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory,
                                    {{.name = u"Cam", .width = 160, .height = 120, .pattern = "ball"}});
    graph = NewGraph();
    ASSERT_EQ(PinNamed(AddCamera(graph.get()).get(), u"Capture")->Render(), S_OK);
    frames = graph.As<IRendererFrames>();
    video = graph.As<IBasicVideo2>();
    ASSERT_TRUE(frames && video);
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped at a failed assertion, so the graph may be null.
    if (graph) (void)graph->Stop();
  }

  std::uint64_t WaitAfter(std::uint64_t after) {
    std::uint64_t number = 0;
    EXPECT_EQ(frames->WaitForFrame(after, 5000, &number), S_OK);
    return number;
  }
  // The first call, without a buffer, yields the size in bytes; the second fills a buffer of that
  // size, counted in 32-bit words.
  std::vector<std::int32_t> Image() {
    std::int32_t bytes = 0;
    EXPECT_EQ(video->GetCurrentImage(&bytes, nullptr), S_OK);
    std::vector<std::int32_t> dib(static_cast<std::size_t>(bytes) / 4);
    EXPECT_EQ(video->GetCurrentImage(&bytes, dib.data()), S_OK);
    return dib;
  }

  ComPtr<IMediaControl> graph;
  ComPtr<IRendererFrames> frames;
  ComPtr<IBasicVideo2> video;
};

TEST_F(dshowRendererFrames, NumbersFramesFromOneAndWaitsForTheNext) {
  std::uint64_t number = 99;
  EXPECT_EQ(frames->get_FrameNumber(&number), S_OK);
  EXPECT_EQ(number, 0u);
  EXPECT_EQ(frames->WaitForFrame(0, 50, &number), S_FALSE) << "a stopped graph delivers nothing";
  EXPECT_EQ(number, 0u);

  ASSERT_TRUE(SUCCEEDED(graph->Run()));
  const std::uint64_t first = WaitAfter(0);
  EXPECT_GE(first, 1u);
  EXPECT_LT(first, 5u);
  EXPECT_GT(WaitAfter(first), first);
}

TEST_F(dshowRendererFrames, AHeldFrameStaysTheCurrentImageWhileTheStreamGoesOn) {
  // Set before Run, so that frame 3 cannot have gone by already.
  ASSERT_EQ(frames->HoldFrame(3), S_OK);
  ASSERT_TRUE(SUCCEEDED(graph->Run()));
  std::uint64_t number = WaitAfter(2);
  EXPECT_EQ(number, 3u) << "the third frame, not a later one";
  const std::vector<std::int32_t> held = Image();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // several frames at 30 per second
  EXPECT_EQ(frames->get_FrameNumber(&number), S_OK);
  EXPECT_EQ(number, 3u);
  EXPECT_EQ(Image(), held);

  // Let go: the next frame kept carries the stream's count, frames not kept included.
  ASSERT_EQ(frames->HoldFrame(0), S_OK);
  // At 30 per second, 200 ms is about 6 frames, which puts the stream near 9. Counting only kept
  // frames would give 4 and fail.
  EXPECT_GT(WaitAfter(3), 5u);
  EXPECT_NE(Image(), held) << "the ball moves";
}

TEST_F(dshowRendererFrames, ANewStreamNumbersFromOneAgain) {
  ASSERT_TRUE(SUCCEEDED(graph->Run()));
  // Going on to frame 6 or later makes the last check decisive: a count carried over the Stop
  // could not be below 5.
  std::uint64_t number = WaitAfter(0);
  while (number < 6) number = WaitAfter(number);
  ASSERT_TRUE(SUCCEEDED(graph->Stop()));
  ASSERT_TRUE(SUCCEEDED(graph->Run()));
  EXPECT_LT(WaitAfter(0), 5u);
}

class dshowRendererFramesNoRenderer : public DshowTest {};

TEST_F(dshowRendererFramesNoRenderer, AGraphWithoutRendererHasNoFrames) {
  ComPtr<IRendererFrames> frames = NewGraph().As<IRendererFrames>();
  ASSERT_TRUE(frames);
  std::uint64_t number = 0;
  EXPECT_EQ(frames->get_FrameNumber(&number), E_NOINTERFACE);
  EXPECT_EQ(frames->WaitForFrame(0, 0, &number), E_NOINTERFACE);
  EXPECT_EQ(frames->HoldFrame(1), E_NOINTERFACE);
}

}  // namespace
}  // namespace tessoma::testing
