#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/gdi.h"
#include "platform/ole.h"
#include "support/CameraFixture.h"

namespace tessoma {
namespace {

class SnapTest : public CameraFixture {
 protected:
  std::unique_ptr<clsCamera> Started(FakeDevice device = {u"Cam"}) {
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
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  camera->Error = 0;
  EXPECT_FALSE(camera->SaveAsJpg(FromUtf8((dir / "x.jpg").string())));
  EXPECT_EQ(camera->Error, 200);
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(SnapTest, NeverStartedGraphHasNoVideoToAskAndRaisesObjectNotSet) {
  clsCamera camera;
  try {
    camera.Snap();
    FAIL();
  } catch (const RaisedError& e) {
    EXPECT_EQ(e.Number(), err::kObjectNotSet);
  }
}

TEST_F(SnapTest, GivesThePictureOfTheFrameAndRunsAgain) {
  auto camera = Started();
  const std::size_t handlesBefore = GdiHandleCountForTesting();
  {
    ComPtr<IUnknown> picture = camera->Snap();
    ASSERT_TRUE(picture) << "Error " << camera->Error;
    EXPECT_EQ(camera->Error, 0);
    PictureImage image;
    ASSERT_TRUE(GetPictureImage(picture.get(), &image));
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    EXPECT_EQ(clsCameraTestAccess::MemDC(*camera), 0u);
    EXPECT_EQ(clsCameraTestAccess::OldBitmap(*camera), 0u);
    EXPECT_EQ(GdiHandleCountForTesting(), handlesBefore + 1) << "the picture owns its section";
  }
  EXPECT_EQ(GdiHandleCountForTesting(), handlesBefore);
  EXPECT_TRUE(WaitForGraphState(*camera, State_Running));

  ASSERT_EQ(camera->PauseCamera(), VARIANT_TRUE);
  EXPECT_TRUE(camera->Snap()) << "a paused graph gives a picture";
  EXPECT_TRUE(WaitForGraphState(*camera, State_Running)) << "and runs afterwards";
}

TEST_F(SnapTest, FailingStateQueryWhilePausingGivesThreeHundredAndStaysPaused) {
  auto camera = Started();
  SetGetStateFailureForTesting(clsCameraTestAccess::GraphBuilder(*camera).get(), E_FAIL);
  EXPECT_FALSE(camera->Snap());
  EXPECT_EQ(camera->Error, 300);
  SetGetStateFailureForTesting(clsCameraTestAccess::GraphBuilder(*camera).get(), 0);
  EXPECT_EQ(camera->GraphState(1000), State_Paused);
}

TEST_F(SnapTest, SaveAsJpgWritesTheFrameAndReturnsTheSamePicture) {
  auto camera = Started();
  const auto dir = std::filesystem::temp_directory_path() / "tessoma_snap_test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto file = dir / "frame.jpg";
  ComPtr<IUnknown> picture = camera->SaveAsJpg(FromUtf8(file.string()));
  ASSERT_TRUE(picture);
  std::ifstream in(file, std::ios::binary);
  char magic[3] = {};
  in.read(magic, 3);
  EXPECT_EQ(std::memcmp(magic, "\xFF\xD8\xFF", 3), 0);

  try {
    camera->SaveAsJpg(FromUtf8((dir / "missing" / "x.jpg").string()));
    FAIL();
  } catch (const RaisedError& e) {
    EXPECT_EQ(e.Number(), 5);
    EXPECT_EQ(e.Description(), u"Cannot   save   the   image.   GDI+   Error:7");
    EXPECT_EQ(e.Source(), DefaultErrorSource());
  }
}

TEST_F(SnapTest, StdPictureToJpgWithoutPictureRaisesObjectNotSet) {
  clsCamera camera;
  try {
    camera.StdPictureToJpg(nullptr, u"/tmp/none.jpg");
    FAIL();
  } catch (const RaisedError& e) {
    EXPECT_EQ(e.Number(), err::kObjectNotSet);
  }
}

}  // namespace
}  // namespace tessoma
