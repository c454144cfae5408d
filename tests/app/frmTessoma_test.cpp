#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>
#include <fstream>

#include "app/frmTessoma.h"
#include "support/CameraFixture.h"
#include "support/VirtualCameraState.h"

namespace tessoma {
namespace {

namespace fs = std::filesystem;

class FrmTessomaTest : public CameraFixture {
 protected:
  void SetUp() override {
    CameraFixture::SetUp();
    folder = fs::temp_directory_path() / ("tessoma_app_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    appPath = std::make_unique<ScopedAppPathForTesting>(FromUtf8(folder.string()));
  }
  void TearDown() override {
    appPath.reset();
    fs::remove_all(folder);
    CameraFixture::TearDown();
  }
  // A window loaded with one fake camera (or none).
  std::unique_ptr<frmTessoma> Loaded(std::vector<FakeDevice> cameras = {{u"Cam"}}) {
    devices = std::make_unique<ScopedDevicesForTesting>(CLSID_VideoInputDeviceCategory, std::move(cameras));
    auto window = std::make_unique<frmTessoma>();
    window->Window().Show();
    DoEvents();
    return window;
  }

  fs::path folder;
  std::unique_ptr<ScopedAppPathForTesting> appPath;
  std::unique_ptr<ScopedDevicesForTesting> devices;
};

TEST_F(FrmTessomaTest, LayoutSplitsTheInnerAreaAndTheVideoWindowIsTwentyPixelsShorter) {
  auto w = Loaded();
  Form& form = w->Window();
  EXPECT_EQ(form.ScaleMode(), vbPixels);
  EXPECT_EQ(w->Picture1.ScaleMode(), vbPixels);
  EXPECT_EQ(w->Picture2.ScaleMode(), vbTwips);
  const float W = form.ScaleWidth(), H = form.ScaleHeight();
  EXPECT_FLOAT_EQ(w->Picture1.Left(), 10);
  EXPECT_FLOAT_EQ(w->Picture1.Top(), 50);
  EXPECT_FLOAT_EQ(w->Picture1.Width(), W / 2);
  EXPECT_FLOAT_EQ(w->Picture1.Height(), H - 100);
  const float S = w->Picture1.ScaleWidth();
  EXPECT_FLOAT_EQ(S, std::floor(W / 2 + 0.5f) - 4) << "the inner width, border excluded";
  EXPECT_FLOAT_EQ(w->Picture2.Left(), 10 + S + 20);
  EXPECT_FLOAT_EQ(w->Picture2.Top(), 50);
  EXPECT_FLOAT_EQ(w->Picture2.Width(), W / 2 - 50);
  EXPECT_FLOAT_EQ(w->Picture2.Height(), H - 80);

  const auto& vw = clsCameraTestAccess::VideoWindow(w->Camera());
  ASSERT_TRUE(vw) << "the camera started";
  std::int32_t left = -1, top = -1, width = 0, height = 0;
  OAHWND owner = 0;
  vw->GetWindowPosition(&left, &top, &width, &height);
  vw->get_Owner(&owner);
  EXPECT_EQ(owner, w->Picture1.hWnd());
  EXPECT_EQ(width, static_cast<std::int32_t>(w->Picture1.ScaleWidth()));
  EXPECT_EQ(height, static_cast<std::int32_t>(w->Picture1.ScaleHeight()) - 20);

  // Resizing moves nothing.
  form.Move(form.Left(), form.Top(), form.Width() + 1500, form.Height() - 1500);
  DoEvents();
  EXPECT_FLOAT_EQ(w->Picture1.Width(), W / 2);
  EXPECT_FLOAT_EQ(w->Picture2.Left(), 10 + S + 20);
}

TEST_F(FrmTessomaTest, InnerAreaOf860By440GivesTheDocumentedBoxes) {
  devices = std::make_unique<ScopedDevicesForTesting>(CLSID_VideoInputDeviceCategory, std::vector<FakeDevice>{});
  frmTessoma w;
  // Outer twips for an inner area of 860 x 440 pixels.
  w.Window().Move(0, 0, (860 + 2 * kFormBorderPixels) * kTwipsPerPixel,
                  (440 + 2 * kFormBorderPixels + kFormCaptionPixels) * kTwipsPerPixel);
  w.Window().Show();
  DoEvents();
  ASSERT_FLOAT_EQ(w.Window().ScaleWidth(), 860);
  ASSERT_FLOAT_EQ(w.Window().ScaleHeight(), 440);
  EXPECT_EQ((std::vector<float>{w.Picture1.Left(), w.Picture1.Top(), w.Picture1.Width(), w.Picture1.Height()}),
            (std::vector<float>{10, 50, 430, 340}));
  EXPECT_EQ((std::vector<float>{w.Picture2.Left(), w.Picture2.Top(), w.Picture2.Width(), w.Picture2.Height()}),
            (std::vector<float>{30 + w.Picture1.ScaleWidth(), 50, 380, 360}));
}

TEST_F(FrmTessomaTest, WithoutCameraTheWindowOpensAfterTheMessageAndPictureOneStaysEmpty) {
  auto w = Loaded({});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Text, u"未找到可用的摄像机");
  EXPECT_TRUE(w->Window().Visible());
  EXPECT_FALSE(clsCameraTestAccess::VideoWindow(w->Camera()));
}

TEST_F(FrmTessomaTest, CaptionBeginsWithTheProgramsTitle) {
  auto w = Loaded({});
  EXPECT_EQ(w->Window().Caption().rfind(u"Tessoma 网络摄像头照相 测试文件", 0), 0u);
  EXPECT_EQ(w->Command3.Caption(), u"照相");
}

TEST_F(FrmTessomaTest, SnapshotWritesTheDatedFileShowsItAndReportsThePath) {
  auto w = Loaded();
  ASSERT_TRUE(WaitForGraphState(w->Camera(), State_Running));
  ScopedClockForTesting clock({2015, 3, 20, 14, 30, 5});
  ClickForTesting(w->Command3);
  const fs::path first = folder / "20150320_143005.jpg";
  EXPECT_TRUE(fs::exists(first));
  EXPECT_TRUE(w->Picture2.Picture());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Text, u"拍照成功  保存路径\r" + FromUtf8(first.string()));
  EXPECT_EQ(messages[0].ShownText, u"拍照成功  保存路径\n" + FromUtf8(first.string()));

  // A second click within the same second keeps the first photo.
  const auto firstSize = fs::file_size(first);
  ClickForTesting(w->Command3);
  const fs::path second = folder / "20150320_143005_2.jpg";
  EXPECT_TRUE(fs::exists(second));
  EXPECT_EQ(fs::file_size(first), firstSize);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].Text, u"拍照成功  保存路径\r" + FromUtf8(second.string()));
}

TEST_F(FrmTessomaTest, UnwritableFolderShowsTheErrorAndKeepsPictureTwo) {
  auto w = Loaded();
  ASSERT_TRUE(WaitForGraphState(w->Camera(), State_Running));
  ClickForTesting(w->Command3);
  ComPtr<IUnknown> before = w->Picture2.Picture();
  ASSERT_TRUE(before);
  messages.clear();
  ScopedAppPathForTesting gone(FromUtf8((folder / "missing").string()));
  ScopedClockForTesting clock({2015, 3, 20, 14, 30, 5});
  ClickForTesting(w->Command3);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Kind, MessageBoxKind::Error);
  // What failed and where, with the system's reason.
  EXPECT_EQ(messages[0].Text, u"运行时错误 '5':\n\nCannot save the image. GDI+ Error:7: " +
                                  FromUtf8((folder / "missing" / "20150320_143005.jpg").string()) +
                                  u": No such file or directory");
  EXPECT_EQ(w->Picture2.Picture(), before);
}

// A program folder whose name is not UTF-8 is the folder written, byte for byte.
TEST_F(FrmTessomaTest, AProgramFolderNamedInOtherBytesIsWhereThePhotoGoes) {
  const fs::path odd = folder / "caf\xE9-\xFF";
  fs::create_directories(odd);
  ScopedAppPathForTesting there(FromUtf8(odd.string()));
  auto w = Loaded();
  ASSERT_TRUE(WaitForGraphState(w->Camera(), State_Running));
  ScopedClockForTesting clock({2015, 3, 20, 14, 30, 5});
  ClickForTesting(w->Command3);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Kind, MessageBoxKind::Message) << ToUtf8(messages[0].Text);
  EXPECT_EQ(messages[0].Text, u"拍照成功  保存路径\r" + FromUtf8((odd / "20150320_143005.jpg").string()));
  EXPECT_TRUE(fs::is_regular_file(odd / "20150320_143005.jpg"));
  EXPECT_EQ(std::distance(fs::directory_iterator(odd), fs::directory_iterator()), 1);
}

TEST_F(FrmTessomaTest, UnloadReleasesTheCameraWithoutStoppingIt) {
  auto w = Loaded();
  ComPtr<IMediaControl> graph = clsCameraTestAccess::Graph(w->Camera());
  ASSERT_TRUE(graph);
  ASSERT_TRUE(WaitForGraphState(w->Camera(), State_Running));
  w->Window().Unload();
  EXPECT_FALSE(w->HasCamera());
  OAFilterState s = -1;
  EXPECT_EQ(graph->GetState(100, &s), S_OK);
  EXPECT_EQ(s, State_Running) << "nothing stops the graph on unload";
}

// The window on the virtual camera, which a test unplugs or makes busy.
class FrmTessomaCameraFaultsTest : public FrmTessomaTest {
 protected:
  static constexpr char16_t kCamera[] = u"Tessoma Virtual Camera";
  std::unique_ptr<frmTessoma> LoadedOnVirtualCamera() {
    devices.reset();  // the devices GStreamer finds
    auto window = std::make_unique<frmTessoma>();
    window->Window().Show();
    DoEvents();
    return window;
  }
  std::size_t FilesInFolder() { return std::distance(fs::directory_iterator(folder), fs::directory_iterator()); }
  static bool Contains(const std::u16string& text, std::u16string_view part) {
    return text.find(part) != std::u16string::npos;
  }

  ScopedVirtualCameraState state;
};

TEST_F(FrmTessomaCameraFaultsTest, UnpluggedCameraMakesTheSnapshotSayWhyAndWriteNothing) {
  auto w = LoadedOnVirtualCamera();
  ASSERT_EQ(GraphFilterNames(w->Camera()).at(0), kCamera) << "device 0 is the virtual camera";
  ASSERT_TRUE(WaitForGraphState(w->Camera(), State_Running));
  ClickForTesting(w->Command3);
  ASSERT_TRUE(w->Picture2.Picture());
  ASSERT_EQ(FilesInFolder(), 1u);

  state.Set("unplugged");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (w->Camera().GraphErrorText().empty() && std::chrono::steady_clock::now() < deadline) DoEvents();
  for (int click = 0; click < 2; ++click) {
    messages.clear();
    const auto start = std::chrono::steady_clock::now();
    ClickForTesting(w->Command3);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Kind, MessageBoxKind::Message);
    EXPECT_EQ(messages[0].Text,
              u"拍照失败: Tessoma Virtual Camera: Device \"Tessoma Virtual Camera\" was disconnected.");
    EXPECT_FALSE(w->Picture2.Picture()) << "Picture2 is cleared, as after any snapshot without a picture";
    EXPECT_EQ(FilesInFolder(), 1u);
  }
  EXPECT_TRUE(w->Window().Visible());
}

TEST_F(FrmTessomaCameraFaultsTest, SnapshotWithoutPictureAndWithoutGraphErrorGivesTheStatusCode) {
  auto w = Loaded();
  ASSERT_TRUE(WaitForGraphState(w->Camera(), State_Running));
  SetGetStateFailureForTesting(clsCameraTestAccess::GraphBuilder(w->Camera()).get(), E_FAIL);
  ClickForTesting(w->Command3);
  SetGetStateFailureForTesting(clsCameraTestAccess::GraphBuilder(w->Camera()).get(), 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Text, u"拍照失败: 摄像机没有进入暂停状态，取不到画面 (错误 300)");
  EXPECT_EQ(FilesInFolder(), 0u);
}

TEST_F(FrmTessomaCameraFaultsTest, BusyCameraAtLoadShowsTheErrorNamingItAndTheWindowGoesOn) {
  state.Set("busy");
  auto w = LoadedOnVirtualCamera();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Kind, MessageBoxKind::Error);
  EXPECT_TRUE(Contains(messages[0].Text, u"Tessoma Virtual Camera: Device \"Tessoma Virtual Camera\" is busy"))
      << ToUtf8(messages[0].Text);
  EXPECT_TRUE(w->Window().Visible());

  // A snapshot opens the camera again, which is still busy: the same cause, nothing written.
  ClickForTesting(w->Command3);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].Kind, MessageBoxKind::Error);
  EXPECT_TRUE(Contains(messages[1].Text, u"is busy")) << ToUtf8(messages[1].Text);
  EXPECT_FALSE(w->Picture2.Picture());
  EXPECT_EQ(FilesInFolder(), 0u);

  // Once the other program lets go, the program started again previews.
  w->Window().Unload();
  w.reset();
  state.Clear("busy");
  messages.clear();
  w = LoadedOnVirtualCamera();
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(WaitForGraphState(w->Camera(), State_Running));
}

}  // namespace
}  // namespace tessoma
