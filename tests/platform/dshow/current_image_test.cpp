// The renderer's current image as a packed DIB, and the video size the graph reports.
#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <cstring>
#include <set>
#include <string_view>

#include "platform/gst/handle.h"
#include "platform/gst/mapping.h"
#include "tests/platform/dshow/dshow_fixture.h"

namespace tessoma::testing {
namespace {

// Laid out field for field like BITMAPINFOHEADER, so the start of a returned image can be copied
// straight over it. The assertion below makes sure no padding shifts the fields.
struct Header {
  std::uint32_t biSize;
  std::int32_t biWidth, biHeight;
  std::uint16_t biPlanes, biBitCount;
  std::uint32_t biCompression, biSizeImage;
  std::int32_t biXPelsPerMeter, biYPelsPerMeter;
  std::uint32_t biClrUsed, biClrImportant;
};
static_assert(sizeof(Header) == 40);

// The fake camera's picture made by a pipeline of its own: top row first, BGRx.
std::vector<std::uint8_t> ReferenceFrame(const std::string& pattern, int width, int height) {
  // The picture is made in YUY2 and only then converted to BGRx, so neighbouring pixels share
  // chroma. Drawing it in BGRx directly would give slightly different colours.
  std::string description = "videotestsrc num-buffers=1 pattern=" + pattern +
                            " ! video/x-raw,format=YUY2,width=" + std::to_string(width) +
                            ",height=" + std::to_string(height) +
                            ",framerate=30/1 ! videoconvert ! video/x-raw,format=BGRx ! appsink name=out";
  // gst_parse_launch hands out a floating reference, so the handle takes its own;
  // gst_bin_get_by_name and the sample pull hand over full references, which Adopt keeps without
  // adding another.
  gst::Element pipeline = gst::Element::Ref(gst_parse_launch(description.c_str(), nullptr));
  gst::Element sink = gst::Element::Adopt(gst_bin_get_by_name(GST_BIN(pipeline.get()), "out"));
  gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
  // Blocks until the single frame arrives and gives null at end of stream. The rows then stay
  // empty, which the caller's size check reports.
  gst::Sample sample = gst::Sample::Adopt(gst_app_sink_pull_sample(GST_APP_SINK(sink.get())));
  std::vector<std::uint8_t> rows;
  GstVideoInfo info;
  if (sample && gst_video_info_from_caps(&info, gst_sample_get_caps(sample.get()))) {
    gst::VideoFrameMapping frame(info, gst_sample_get_buffer(sample.get()), GST_MAP_READ);
    // Copied row by row because a mapped row may be followed by stride padding; the result is
    // packed at width * 4 bytes per row.
    for (int y = 0; frame && y < height; ++y) rows.insert(rows.end(), frame.row(0, y), frame.row(0, y) + width * 4);
  }
  // GStreamer requires an element to be back in the NULL state before its last reference is
  // dropped.
  gst_element_set_state(pipeline.get(), GST_STATE_NULL);
  return rows;
}

class dshowCurrentImage : public DshowTest {
 protected:
  // A graph with the camera rendered; running when asked.
  ComPtr<IMediaControl> Camera(FakeDevice device, bool run) {
    // This device list ends when the function returns; the graph goes on with the filter it
    // already holds.
    ScopedDevicesForTesting devices(CLSID_VideoInputDeviceCategory, {std::move(device)});
    ComPtr<IMediaControl> graph = NewGraph();
    EXPECT_EQ(PinNamed(AddCamera(graph.get()).get(), u"Capture")->Render(), S_OK);
    if (run) {
      EXPECT_TRUE(SUCCEEDED(graph->Run()));
      EXPECT_EQ(WaitForState(graph.get(), State_Running), S_OK);  // running: the first frame is in
    }
    return graph;
  }
};

TEST_F(dshowCurrentImage, VideoSizeIsKnownAfterRenderWithoutRunning) {
  ComPtr<IMediaControl> graph = Camera({.name = u"Cam", .width = 320, .height = 240}, false);
  auto video = graph.As<IBasicVideo2>();
  std::int32_t width = 0, height = 0;
  EXPECT_EQ(video->get_VideoWidth(&width), S_OK);
  EXPECT_EQ(video->get_VideoHeight(&height), S_OK);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  // No filter state has the value -1, so a GetState that wrote nothing would be noticed.
  OAFilterState state = -1;
  EXPECT_EQ(graph->GetState(0, &state), S_OK);
  EXPECT_EQ(state, State_Stopped);  // learning the size leaves the graph as it was
  // No frame was delivered on the way.
  std::int32_t size = 0;
  // With a renderer but no frame yet the answer is E_UNEXPECTED; with no renderer at all it is
  // E_NOINTERFACE, as the next test shows.
  EXPECT_EQ(video->GetCurrentImage(&size, nullptr), E_UNEXPECTED);
}

TEST_F(dshowCurrentImage, WithoutRendererVideoCallsFailWithNoInterface) {
  ComPtr<IMediaControl> graph = NewGraph();
  auto video = graph.As<IBasicVideo2>();
  // The interface itself is available without a renderer; it is the individual calls that fail.
  ASSERT_TRUE(video);
  std::int32_t value = 0;
  EXPECT_EQ(video->get_VideoWidth(&value), E_NOINTERFACE);
  EXPECT_EQ(video->get_VideoHeight(&value), E_NOINTERFACE);
  EXPECT_EQ(video->GetCurrentImage(&value, nullptr), E_NOINTERFACE);
}

class dshowCurrentImagePicture : public dshowCurrentImage, public ::testing::WithParamInterface<const char*> {};

TEST_P(dshowCurrentImagePicture, RowsRunBottomUpAfterAnExactHeader) {
  const int w = 160, h = 120;
  ComPtr<IMediaControl> graph = Camera({.name = u"Cam", .width = w, .height = h, .pattern = GetParam()}, true);
  auto video = graph.As<IBasicVideo2>();
  std::int32_t needed = 0;
  // A null buffer asks only for the size: 40 + 160 * 120 * 4 = 76840 bytes.
  ASSERT_EQ(video->GetCurrentImage(&needed, nullptr), S_OK);
  ASSERT_EQ(needed, 40 + w * h * 4);

  // The method takes a pointer to 32-bit words, so the 76840 bytes become 19210 words.
  std::vector<std::int32_t> buffer(static_cast<std::size_t>(needed) / 4);
  std::int32_t size = needed;
  ASSERT_EQ(video->GetCurrentImage(&size, buffer.data()), S_OK);
  EXPECT_EQ(size, needed);
  Header header;
  std::memcpy(&header, buffer.data(), sizeof header);
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_EQ(header.biWidth, w);
  EXPECT_EQ(header.biHeight, h);  // positive: bottom-up
  EXPECT_EQ(header.biPlanes, 1);
  EXPECT_EQ(header.biBitCount, 32);
  // 0 is BI_RGB, so the pixels follow the header directly, with no colour masks between.
  EXPECT_EQ(header.biCompression, 0u);
  EXPECT_EQ(header.biSizeImage, static_cast<std::uint32_t>(w * h * 4));
  EXPECT_EQ(header.biXPelsPerMeter, 0);
  EXPECT_EQ(header.biYPelsPerMeter, 0);
  EXPECT_EQ(header.biClrUsed, 0u);
  EXPECT_EQ(header.biClrImportant, 0u);

  // The first DIB row is the picture's bottom row, pixel for pixel.
  std::vector<std::uint8_t> reference = ReferenceFrame(GetParam(), w, h);
  ASSERT_EQ(reference.size(), static_cast<std::size_t>(w * h * 4));
  const auto* pixels = reinterpret_cast<const std::uint8_t*>(buffer.data()) + 40;
  // The colour bars' bottom right quarter is noise that changes with every frame, and the
  // frame held may be a later one than the reference's first: that corner (and the pixels
  // whose chroma it shares) is left out.
  const bool noisyCorner = std::string_view(GetParam()) == "smpte";
  // Counts rows, not pixels: the first mismatch in a row ends that row's comparison.
  int wrongRows = 0;
  std::set<std::uint32_t> colours;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* dib = pixels + static_cast<std::size_t>(y) * w * 4;
    // DIB row 0 is held against reference row 119, row 1 against 118, and so on up to the
    // picture's top.
    const std::uint8_t* ref = reference.data() + static_cast<std::size_t>(h - 1 - y) * w * 4;
    const int picturedRow = h - 1 - y;
    // For the 160 by 120 colour bars, picture rows 90 to 119 are compared only up to column 115,
    // since 3 * 160 / 4 - 4 = 116; the other rows are compared in full.
    const int compared = noisyCorner && picturedRow >= 3 * h / 4 ? 3 * w / 4 - 4 : w;
    for (int x = 0; x < compared; ++x) {
      // Three bytes are compared because the fourth byte of a BGRx pixel is padding with no set
      // value.
      if (std::memcmp(dib + 4 * x, ref + 4 * x, 3) != 0) {
        ++wrongRows;
        break;
      }
      colours.insert(dib[4 * x] | dib[4 * x + 1] << 8 | dib[4 * x + 2] << 16);
    }
  }
  EXPECT_EQ(wrongRows, 0);
  // Guards against a flat picture on both sides, which would match row for row and prove nothing.
  EXPECT_GT(colours.size(), 7u) << "the picture is not uniform";
}

INSTANTIATE_TEST_SUITE_P(Patterns, dshowCurrentImagePicture, ::testing::Values("gradient", "smpte"));

TEST_F(dshowCurrentImage, TooSmallBufferFailsAndStaysUntouched) {
  const int w = 64, h = 48;
  ComPtr<IMediaControl> graph = Camera({.name = u"Cam", .width = w, .height = h}, true);
  auto video = graph.As<IBasicVideo2>();
  const std::int32_t needed = 40 + w * h * 4;
  // 64 by 48 needs 12328 bytes. The sizes tried are one byte short, room for the header alone,
  // nothing, and a negative count, which must not be taken as a huge unsigned one.
  for (std::int32_t given : {needed - 1, 40, 0, -1}) {
    // The memory is in fact large enough, so a wrong write lands inside the vector and lowers the
    // 0xAB count instead of corrupting the heap.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(needed) + 16, 0xAB);
    std::int32_t size = given;
    EXPECT_EQ(video->GetCurrentImage(&size, reinterpret_cast<std::int32_t*>(buffer.data())), E_OUTOFMEMORY);
    EXPECT_EQ(size, given);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0xAB), static_cast<std::ptrdiff_t>(buffer.size()))
        << "given " << given;
  }
}

TEST_F(dshowCurrentImage, SnapOfAPausedCameraFitsItsWordBuffer) {
  // The camera's own sequence: pause, wait for paused, size, buffer of W*H+40 words.
  ComPtr<IMediaControl> graph = Camera({.name = u"Cam"}, true);
  ASSERT_TRUE(SUCCEEDED(graph->Pause()));
  ASSERT_EQ(WaitForState(graph.get(), State_Paused, 10), S_OK);
  auto video = graph.As<IBasicVideo2>();
  std::int32_t w = 0, h = 0;
  ASSERT_EQ(video->get_VideoWidth(&w), S_OK);
  ASSERT_EQ(video->get_VideoHeight(&h), S_OK);
  // Only a name was given to the fake device, so this is its default size.
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  // The extra 40 are words, not bytes: 307240 words make 1228960 bytes, while the image takes
  // 1228840. That leaves 120 bytes, the 30 words checked at the end.
  std::vector<std::int32_t> words(static_cast<std::size_t>(w) * h + 40, 0);
  std::int32_t bytes = static_cast<std::int32_t>(words.size() * 4);
  EXPECT_EQ(bytes, 1228960);
  ASSERT_EQ(video->GetCurrentImage(&bytes, words.data()), S_OK);
  // The size argument works both ways: the buffer's capacity goes in and the image's size comes
  // out.
  EXPECT_EQ(bytes, 40 + 640 * 480 * 4);
  EXPECT_EQ(words[0], 40);
  // The words past the image are left as they were.
  EXPECT_TRUE(std::all_of(words.end() - 30, words.end(), [](std::int32_t v) { return v == 0; }));
  EXPECT_TRUE(SUCCEEDED(graph->Run()));
}

}  // namespace
}  // namespace tessoma::testing
