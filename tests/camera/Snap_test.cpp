/*
 * Exercises taking a still picture from a running camera graph and saving it as a JPEG. Started
 * registers one fake device, starts a camera on it and waits until the graph runs, so that each
 * test begins from a live frame source; some tests drop the fake and use the virtual camera.
 * Pictures are then checked for size, pixel ownership, handle count and effect on the graph's
 * state. For the 1080p case a saved photo is compared by luma histogram with a raw frame pulled
 * through a separate GStreamer pipeline.
 */
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/gdi.h"
#include "platform/ole.h"
#include "support/CameraFixture.h"
#include "support/VirtualCameraState.h"
#include "tests/platform/gdiplus/jpeg_file.h"
#include "tests/support/RaisedNumber.h"

namespace tessoma {
namespace {

class SnapTest : public CameraFixture {
 protected:
  // Gives a camera whose graph has been awaited in the running state. The wait uses EXPECT because
  // ASSERT cannot be used in a function that returns a value, so a caller gets its camera even
  // when the wait failed.
  std::unique_ptr<clsCamera> Started(FakeDevice device = {u"Cam"}) {
    // Ends the earlier registration first: a plain assignment would construct the new one before
    // destroying the old, and the two would overlap.
    devices.reset();
    devices = std::make_unique<ScopedDevicesForTesting>(CLSID_VideoInputDeviceCategory, std::vector{device});
    auto camera = std::make_unique<clsCamera>();
    camera->StartCamera(HostWindow(), 160, 120);
    EXPECT_TRUE(WaitForGraphState(*camera, State_Running));
    return camera;
  }
  std::unique_ptr<ScopedDevicesForTesting> devices;
};

TEST_F(SnapTest, WithoutGraphGivesNoPictureAndTwoHundredAndWritesNothing) {
  auto camera = Started();
  camera->StopCamera();  // the object's use of its graph ends here
  EXPECT_FALSE(camera->Snap());
  EXPECT_EQ(camera->Error, 200);
  const auto dir = std::filesystem::temp_directory_path() / "tessoma_snap_never";
  // Leftovers of an earlier run would make the is_empty check below fail for the wrong reason.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Cleared so that the second 200 must come from SaveAsJpg and is not the one Snap left behind.
  camera->Error = 0;
  EXPECT_FALSE(camera->SaveAsJpg(FromUtf8((dir / "x.jpg").string())));
  EXPECT_EQ(camera->Error, 200);
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(SnapTest, NeverStartedGraphHasNoVideoToAskAndRaisesObjectNotSet) {
  clsCamera camera;
  EXPECT_EQ(RaisedNumber([&] { camera.Snap(); }), err::kObjectNotSet);
}

TEST_F(SnapTest, GivesThePictureOfTheFrameAndRunsAgain) {
  auto camera = Started();
  // Counted once the graph runs, so that whatever the camera itself holds is already in the
  // baseline.
  const std::size_t handlesBefore = GdiHandleCountForTesting();
  {
    ComPtr<IUnknown> picture = camera->Snap();
    ASSERT_TRUE(picture) << "Error " << camera->Error;
    EXPECT_EQ(camera->Error, 0);
    PictureImage image;
    ASSERT_TRUE(GetPictureImage(picture.get(), &image));
    // The preview was asked for at 160x120, yet the picture has the frame's 640x480: the window's
    // size does not reach the picture.
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    // Snap must leave neither a memory DC nor a saved bitmap in the camera, else handles would
    // pile up from one picture to the next.
    EXPECT_EQ(clsCameraTestAccess::MemDC(*camera), 0u);
    EXPECT_EQ(clsCameraTestAccess::OldBitmap(*camera), 0u);
    EXPECT_EQ(GdiHandleCountForTesting(), handlesBefore + 1) << "the picture owns its section";
  }
  // The picture was released at the end of the block, and its one handle has to go with it.
  EXPECT_EQ(GdiHandleCountForTesting(), handlesBefore);
  EXPECT_TRUE(WaitForGraphState(*camera, State_Running));

  ASSERT_EQ(camera->PauseCamera(), VARIANT_TRUE);
  EXPECT_TRUE(camera->Snap()) << "a paused graph gives a picture";
  EXPECT_TRUE(WaitForGraphState(*camera, State_Running)) << "and runs afterwards";
}

// The picture carries the frame: the fake camera's test pattern is not one colour, and the
// virtual camera's picture is not either.
TEST_F(SnapTest, PictureHoldsTheCamerasPicture) {
  for (bool virtualCamera : {false, true}) {
    std::unique_ptr<clsCamera> camera;
    if (virtualCamera) {
      // Drops the fake device left by the first pass, so that the listing below can show the
      // virtual camera.
      devices.reset();
      camera = std::make_unique<clsCamera>();
      std::shared_ptr<Collection> filters;
      // An upper bound of -1 means an empty list. The pass is then skipped, not failed, so only
      // the fake camera is checked.
      if (camera->GetDevicesInCategory(u"{860BB310-5D01-11d0-BD3B-00A0C911CE86}", filters).UBound() < 0) continue;
      camera->StartCamera(HostWindow(), 160, 120);
      ASSERT_TRUE(WaitForGraphState(*camera, State_Running));
    } else {
      camera = Started();
    }
    ComPtr<IUnknown> picture = camera->Snap();
    ASSERT_TRUE(picture);
    PictureImage image;
    ASSERT_TRUE(GetPictureImage(picture.get(), &image));
    std::set<std::uint32_t> colours(image.pixels.begin(), image.pixels.end());
    EXPECT_GT(colours.size(), 8u) << (virtualCamera ? "virtual camera" : "fake camera");
  }
}

// Each picture owns its pixels: writing one picture's section leaves the next one's, and the
// file saved from it, as the camera gave them.
TEST_F(SnapTest, EachPictureOwnsItsPixels) {
  auto camera = Started();
  ComPtr<IUnknown> first = camera->Snap();
  ASSERT_TRUE(first);
  PictureImage before;
  ASSERT_TRUE(GetPictureImage(first.get(), &before));
  ComPtr<IPicture> pic;
  OLE_HANDLE handle = 0;
  ASSERT_EQ(first->QueryInterface(IID_IPicture, pic.put_void()), S_OK);
  ASSERT_EQ(pic->get_Handle(&handle), S_OK);
  DIBSECTION ds{};
  // GetObject returns the bytes it filled in. The full DIBSECTION size shows that the handle is a
  // DIB section; a plain bitmap would fill only the BITMAP part and give no way to reach its
  // pixels.
  ASSERT_EQ(GetObject(handle, sizeof ds, &ds), static_cast<std::int32_t>(sizeof ds));
  ASSERT_NE(ds.dsBm.bmBits, nullptr);

  // Taken while the first picture is still alive and before its pixels are cleared, so memory
  // shared between the two would show up in the comparison.
  ComPtr<IUnknown> second = camera->Snap();
  ASSERT_TRUE(second);
  PictureImage next;
  ASSERT_TRUE(GetPictureImage(second.get(), &next));
  std::memset(ds.dsBm.bmBits, 0, ds.dsBmih.biSizeImage);
  PictureImage after;
  ASSERT_TRUE(GetPictureImage(second.get(), &after));
  EXPECT_EQ(after.pixels, next.pixels);
  std::set<std::uint32_t> colours(after.pixels.begin(), after.pixels.end());
  EXPECT_GT(colours.size(), 8u) << "the second picture is not the first one's memory";
  PictureImage cleared;
  ASSERT_TRUE(GetPictureImage(first.get(), &cleared));
  // One colour left proves that the memset really reached the first picture; without this the
  // equality above could hold for a write that went nowhere.
  EXPECT_EQ(std::set<std::uint32_t>(cleared.pixels.begin(), cleared.pixels.end()).size(), 1u);
}

TEST_F(SnapTest, FailingStateQueryWhilePausingGivesThreeHundredAndStaysPaused) {
  auto camera = Started();
  // Makes the graph's state query fail while Snap pauses it. Snap then gives no picture and sets
  // Error to 300, and it does not set the graph running again.
  SetGetStateFailureForTesting(clsCameraTestAccess::GraphBuilder(*camera).get(), E_FAIL);
  EXPECT_FALSE(camera->Snap());
  EXPECT_EQ(camera->Error, 300);
  // The injected failure has to be lifted first, or the state query on the next line would meet it
  // too.
  SetGetStateFailureForTesting(clsCameraTestAccess::GraphBuilder(*camera).get(), 0);
  EXPECT_EQ(camera->GraphState(1000), State_Paused);
}

TEST_F(SnapTest, SaveAsJpgWritesTheFrameAndReturnsTheSamePicture) {
  devices.reset();
  auto camera = std::make_unique<clsCamera>();
  camera->StartCamera(0, 160, 120);
  ASSERT_TRUE(WaitForGraphState(*camera, State_Running));
  const auto dir = std::filesystem::temp_directory_path() / "tessoma_snap_test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto file = dir / "frame.jpg";
  ComPtr<IUnknown> picture = camera->SaveAsJpg(FromUtf8(file.string()));
  ASSERT_TRUE(picture);
  // The file decodes to the frame: its size, and a picture, not a flat colour.
  const testing::DecodedJpeg decoded = testing::DecodeJpeg(testing::ReadBytes(file.string()));
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.width, 640);
  EXPECT_EQ(decoded.height, 480);
  const std::vector<std::uint8_t>& rgb = decoded.rgb;
  // Spread between the brightest and darkest channel value in the whole file. A flat colour would
  // give about 0, even after lossy coding.
  EXPECT_GT(*std::max_element(rgb.begin(), rgb.end()) - *std::min_element(rgb.begin(), rgb.end()), 100);

  // The parent folder does not exist, so the file cannot be created. This failure is raised as an
  // error, unlike the missing graph, which is reported through the Error field.
  const std::u16string missing = FromUtf8((dir / "missing" / "x.jpg").string());
  try {
    camera->SaveAsJpg(missing);
    FAIL();
  } catch (const RaisedError& e) {
    EXPECT_EQ(e.Number(), 5);
    EXPECT_EQ(e.Description(), u"Cannot save the image. GDI+ Error:7: " + missing + u": No such file or directory");
    EXPECT_EQ(e.Source(), DefaultErrorSource());
  }
}

// Share of two luma histograms (32 bins) that coincide: 1 for the same picture however it
// moved, near 0 for unrelated ones.
double HistogramOverlap(const std::vector<int>& a, const std::vector<int>& b) {
  std::array<double, 32> ha{}, hb{};
  // Each value adds 1/size to its bin, so both histograms sum to 1 and pictures of different sizes
  // compare fairly. Values must lie in 0..255: 255 / 8 = 31 is the last bin. If all of one picture
  // is in bin 0 and half of the other is, the overlap is 0.5. An empty list gives 0.
  for (int v : a) ha[std::size_t(v) / 8] += 1.0 / double(a.size());
  for (int v : b) hb[std::size_t(v) / 8] += 1.0 / double(b.size());
  double overlap = 0;
  for (std::size_t i = 0; i < ha.size(); ++i) overlap += std::min(ha[i], hb[i]);
  return overlap;
}

// The weights add up to 256, so the shift by 8 brings the sum back to 0..255: white gives 255 *
// 256 >> 8 = 255. HistogramOverlap depends on that range for its bin index.
int Luma(int r, int g, int b) { return (r * 77 + g * 150 + b * 29) >> 8; }

// A raw frame of the virtual camera straight from its element: what its picture looks like.
std::vector<int> VirtualCameraLuma(int width, int height) {
  // Calling gst_init again after it has already run does nothing, so this works whether or not the
  // library is initialised.
  gst_init(nullptr, nullptr);
  const std::string description = "tessomavcamsrc num-buffers=1 ! video/x-raw,format=BGRx,width=" +
                                  std::to_string(width) + ",height=" + std::to_string(height) +
                                  " ! appsink name=out";
  GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
  std::vector<int> luma;
  if (!pipeline) return luma;
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  // Waits at most three seconds for the single frame. On a timeout, as on a failed parse, the
  // result stays empty, which the caller has to check.
  if (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 3 * GST_SECOND)) {
    GstMapInfo map;
    if (gst_buffer_map(gst_sample_get_buffer(sample), &map, GST_MAP_READ)) {
      // BGRx stores blue, green, red and an unused byte, hence the reversed offsets. Four bytes
      // per pixel leave no padding at the row ends to skip.
      for (std::size_t i = 0; i + 3 < map.size; i += 4) luma.push_back(Luma(map.data[i + 2], map.data[i + 1], map.data[i]));
      gst_buffer_unmap(gst_sample_get_buffer(sample), &map);
    }
    gst_sample_unref(sample);
  }
  // GStreamer requires an element to be in the NULL state before its last reference is dropped.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  // gst_bin_get_by_name returned a reference of its own, separate from the one the pipeline holds.
  gst_object_unref(sink);
  gst_object_unref(pipeline);
  return luma;
}

// A webcam left in MJPEG at 1080p: the preview runs through one decoder and the photo is
// the camera's picture at its full size.
TEST_F(SnapTest, MjpegCameraAt1080pPreviewsAndSavesItsPicture) {
  ScopedVirtualCameraState state;
  // Written before the camera is started, so that the mode is in place when the graph is built.
  state.Write("mode", "1920x1080 MJPG\n");
  devices.reset();
  auto camera = std::make_unique<clsCamera>();
  const std::int32_t index = VirtualCameraIndex(*camera);
  ASSERT_GE(index, 0) << "the virtual camera is not on GST_PLUGIN_PATH";
  camera->StartCamera(HostWindow(), 320, 180, index);
  ASSERT_TRUE(WaitForGraphState(*camera, State_Running));
  const auto names = GraphFilterNames(*camera);
  // Exactly one: none would mean the stream did not arrive as MJPEG, two that the graph decodes it
  // twice.
  EXPECT_EQ(std::count(names.begin(), names.end(), u"JPEG image decoder"), 1);

  const auto dir = std::filesystem::temp_directory_path() / "tessoma_snap_mjpeg_test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto file = dir / "frame.jpg";
  ASSERT_TRUE(camera->SaveAsJpg(FromUtf8(file.string())));
  EXPECT_TRUE(WaitForGraphState(*camera, State_Running)) << "the preview goes on";

  const testing::DecodedJpeg decoded = testing::DecodeJpeg(testing::ReadBytes(file.string()));
  ASSERT_TRUE(decoded.ok);
  ASSERT_EQ(decoded.width, 1920);
  ASSERT_EQ(decoded.height, 1080);
  std::vector<int> photo;
  const std::vector<std::uint8_t>& rgb = decoded.rgb;
  // The decoded file is packed RGB, three bytes per pixel, unlike the four-byte BGRx of the
  // reference frame.
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) photo.push_back(Luma(rgb[i], rgb[i + 1], rgb[i + 2]));

  const std::vector<int> reference = VirtualCameraLuma(1920, 1080);
  ASSERT_FALSE(reference.empty());
  // The photo and the reference are different frames, and the photo went through JPEG, so pixels
  // cannot be compared one by one; the share of each brightness can.
  const double overlap = HistogramOverlap(photo, reference);
  EXPECT_GT(overlap, 0.9) << "not the camera's picture";
  // Not a black frame either, which would share nothing with it.
  EXPECT_LT(HistogramOverlap(std::vector<int>(photo.size(), 0), reference), 0.2);
}

TEST_F(SnapTest, StdPictureToJpgWithoutPictureRaisesObjectNotSet) {
  clsCamera camera;
  EXPECT_EQ(RaisedNumber([&] { camera.StdPictureToJpg(nullptr, u"/tmp/none.jpg"); }), err::kObjectNotSet);
}

}  // namespace
}  // namespace tessoma
