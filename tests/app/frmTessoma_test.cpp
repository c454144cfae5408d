/*
 * Drives a whole frmTessoma window: a test loads it over a list of fake cameras or the virtual
 * camera, clicks Command3, and compares the message boxes collected in messages, the contents of
 * Picture1 and Picture2, and the files on disk. The camera list or state has to be set before the
 * window loads, since loading starts the camera. Most snapshot tests then wait for the graph to
 * run before clicking, and those that check a file's name pin the clock first. Events are handled
 * on the test's own thread, so changes that arrive later need DoEvents or WaitUntil to be seen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <thread>

#include "app/frmTessoma.h"
#include "support/CameraFixture.h"
#include "support/ScopedUnprivilegedUser.h"
#include "support/VirtualCameraState.h"
#include "platform/ole.h"

namespace tessoma {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder that stands in for the program's own, so photos land there
// unless the test picks another place.
class FrmTessomaTest : public CameraFixture {
 protected:
  void SetUp() override {
    CameraFixture::SetUp();
    // The process id keeps test programs that run at the same time out of each other's folder.
    folder = fs::temp_directory_path() / ("tessoma_app_" + std::to_string(::getpid()));
    // A run that broke off may have left a folder under the same id, and its photos would upset
    // the file names and counts.
    fs::remove_all(folder);
    fs::create_directories(folder);
    appPath = std::make_unique<ScopedAppPathForTesting>(FromUtf8(folder.string()));
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the program path stops pointing at the folder before the folder is
    // removed.
    appPath.reset();
    fs::remove_all(folder);
    CameraFixture::TearDown();
  }
  // A window loaded with one fake camera (or none).
  std::unique_ptr<frmTessoma> Loaded(std::vector<FakeDevice> cameras = {{u"Cam"}}, WindowOptions opts = {}) {
    // The list must be in place before the window is made and shown. It is kept in a member so
    // that it outlasts this function and the window the caller holds.
    devices = std::make_unique<ScopedDevicesForTesting>(CLSID_VideoInputDeviceCategory, std::move(cameras));
    auto window = std::make_unique<frmTessoma>(std::move(opts));
    window->Window().Show();
    // Handles what Show has queued, so the caller gets a window that has settled.
    DoEvents();
    return window;
  }

  fs::path folder;
  WindowOptions options;
  std::unique_ptr<ScopedAppPathForTesting> appPath;
  std::unique_ptr<ScopedDevicesForTesting> devices;
};

// Checks the layout as formulas of the inner size W by H, whatever the default window size is; the
// next test pins actual numbers.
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
  // Half the width is rounded to whole pixels, then 4 are taken off for the border. For W = 860
  // that is 430 - 4 = 426; for W = 861, 430.5 rounds up to 431 and leaves 427.
  EXPECT_FLOAT_EQ(S, std::floor(W / 2 + 0.5f) - 4) << "the inner width, border excluded";
  // Picture2 is placed from the inner width of Picture1, not the outer: with S = 426 it starts at
  // 456.
  EXPECT_FLOAT_EQ(w->Picture2.Left(), 10 + S + 20);
  EXPECT_FLOAT_EQ(w->Picture2.Top(), 50);
  EXPECT_FLOAT_EQ(w->Picture2.Width(), W / 2 - 50);
  EXPECT_FLOAT_EQ(w->Picture2.Height(), H - 80);

  const auto& vw = clsCameraTestAccess::VideoWindow(w->Camera());
  // The video window exists only once the camera has started, and the calls below go through it.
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
  // Lets the window handle the resize first; otherwise the old positions would be read whether or
  // not they were about to change.
  DoEvents();
  EXPECT_FLOAT_EQ(w->Picture1.Width(), W / 2);
  EXPECT_FLOAT_EQ(w->Picture2.Left(), 10 + S + 20);
}

TEST_F(FrmTessomaTest, InnerAreaOf860By440GivesTheDocumentedBoxes) {
  // The boxes do not depend on a camera, so the list is empty.
  devices = std::make_unique<ScopedDevicesForTesting>(CLSID_VideoInputDeviceCategory, std::vector<FakeDevice>{});
  frmTessoma w;
  // Outer twips for an inner area of 860 x 440 pixels.
  w.Window().Move(0, 0, (860 + 2 * kFormBorderPixels) * kTwipsPerPixel,
                  (440 + 2 * kFormBorderPixels + kFormCaptionPixels) * kTwipsPerPixel);
  // The size is set before Show because the layout does not follow a later resize.
  w.Window().Show();
  DoEvents();
  // Makes sure the outer size really gave 860 by 440, without which the numbers below would mean
  // nothing.
  ASSERT_FLOAT_EQ(w.Window().ScaleWidth(), 860);
  ASSERT_FLOAT_EQ(w.Window().ScaleHeight(), 440);
  // 860 / 2 = 430 wide and 440 - 100 = 340 high.
  EXPECT_EQ((std::vector<float>{w.Picture1.Left(), w.Picture1.Top(), w.Picture1.Width(), w.Picture1.Height()}),
            (std::vector<float>{10, 50, 430, 340}));
  // 860 / 2 - 50 = 380 wide and 440 - 80 = 360 high; the left edge is 10 + 20 plus the inner width
  // of Picture1.
  EXPECT_EQ((std::vector<float>{w.Picture2.Left(), w.Picture2.Top(), w.Picture2.Width(), w.Picture2.Height()}),
            (std::vector<float>{30 + w.Picture1.ScaleWidth(), 50, 380, 360}));
}

TEST_F(FrmTessomaTest, WithoutCameraTheWindowOpensAfterTheMessageAndPictureOneStaysEmpty) {
  auto w = Loaded({});
  // Exactly one message: the missing camera must not be reported a second time by a later step of
  // loading.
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
  // Clicking before the graph runs would test the start of the camera instead of the snapshot.
  ASSERT_TRUE(WaitForGraphState(w->Camera(), State_Running));
  // Fixes the moment the file is named after, so the path can be written out below.
  ScopedClockForTesting clock({2015, 3, 20, 14, 30, 5});
  ClickForTesting(w->Command3);
  const fs::path first = folder / "20150320_143005.jpg";
  EXPECT_TRUE(fs::exists(first));
  EXPECT_TRUE(w->Picture2.Picture());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Text, u"拍照成功  保存路径\r" + FromUtf8(first.string()));
  // Text is what the program passed and still has the carriage return; ShownText is what the box
  // displays, with a line feed in its place.
  EXPECT_EQ(messages[0].ShownText, u"拍照成功  保存路径\n" + FromUtf8(first.string()));

  // A second click within the same second keeps the first photo.
  const auto firstSize = fs::file_size(first);
  // The clock still stands at the same second, so SnapshotPath finds the first name taken and goes
  // on to "_2".
  ClickForTesting(w->Command3);
  const fs::path second = folder / "20150320_143005_2.jpg";
  EXPECT_TRUE(fs::exists(second));
  EXPECT_EQ(fs::file_size(first), firstSize);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].Text, u"拍照成功  保存路径\r" + FromUtf8(second.string()));
}

// Takes one good photo first, so that there is a picture which the failed one could wrongly
// replace.
TEST_F(FrmTessomaTest, FolderThatCannotBeWrittenShowsTheErrorAndKeepsPictureTwo) {
  const fs::path chosen = folder / "photos";
  auto w = Loaded({{u"Cam"}}, WindowOptions{.Folder = FromUtf8(chosen.string())});
  ASSERT_TRUE(WaitForGraphState(w->Camera(), State_Running));
  ClickForTesting(w->Command3);
  // Holding a reference keeps the object alive, so the comparison at the end cannot be fooled by a
  // new object at the same address.
  ComPtr<IUnknown> before = w->Picture2.Picture();
  ASSERT_TRUE(before);
  messages.clear();
  // A file now stands where the folder was.
  fs::remove_all(chosen);
  // The temporary stream closes at the end of the statement, so the file is there before the
  // click. SnapshotFolder ignores that it cannot create the folder and answers the path anyway;
  // the failure then comes from writing the photo, with the path in its message.
  std::ofstream(chosen) << "a file";
  ScopedClockForTesting clock({2015, 3, 20, 14, 30, 5});
  ClickForTesting(w->Command3);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Kind, MessageBoxKind::Error);
  // What failed and where, with the system's reason.
  EXPECT_EQ(messages[0].Text, u"运行时错误 '5':\n\nCannot save the image. GDI+ Error:7: " +
                                  FromUtf8((chosen / "20150320_143005.jpg").string()) + u": Not a directory");
  EXPECT_EQ(w->Picture2.Picture(), before);
}

// Follows the last step of SnapshotFolder: no folder is chosen, and "bin" has no ../lib/tessoma
// beside it, so it is the missing write permission alone that sends the photo to the pictures
// folder.
TEST_F(FrmTessomaTest, ReadOnlyProgramFolderSendsThePhotoToThePicturesFolderAndSaysWhere) {
  ScopedUnprivilegedUser::MakeEnterable(folder);
  const fs::path program = folder / "bin";
  const fs::path pictures = folder / "pictures";
  fs::create_directories(program);
  fs::create_directories(pictures);
  // The click runs as the unprivileged user, who must be able to create "Tessoma" in here.
  ScopedUnprivilegedUser::GiveToBody(pictures);
  ASSERT_EQ(::chmod(program.c_str(), 0555), 0);
  // PicturesFolder asks this variable first, so the settings of whoever runs the test play no
  // part.
  ScopedEnvironment env({{"XDG_PICTURES_DIR", pictures.string()}});
  // Takes the place of the fixture's program path for this test.
  ScopedAppPathForTesting app(FromUtf8(program.string()));
  auto w = Loaded();
  ASSERT_TRUE(WaitForGraphState(w->Camera(), State_Running));
  ScopedClockForTesting clock({2015, 3, 20, 14, 30, 5});
  {
    ScopedUnprivilegedUser body;  // as root, the folder's bits would not stop the write
    ClickForTesting(w->Command3);
  }
  const fs::path photo = pictures / "Tessoma" / "20150320_143005.jpg";
  EXPECT_TRUE(fs::exists(photo));
  // No trial file or half-written photo may be left in the program's folder.
  EXPECT_TRUE(fs::is_empty(program));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Text, u"拍照成功  保存路径\r" + FromUtf8(photo.string()));
  // Gives the owner write permission back before TearDown removes the tree.
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
}

TEST_F(FrmTessomaTest, ChosenFolderTakesThePhoto) {
  // Neither level exists yet, so the click also shows that missing parent folders are created.
  const fs::path chosen = folder / "chosen" / "photos";
  auto w = Loaded({{u"Cam"}}, WindowOptions{.Folder = FromUtf8(chosen.string())});
  ASSERT_TRUE(WaitForGraphState(w->Camera(), State_Running));
  ScopedClockForTesting clock({2015, 3, 20, 14, 30, 5});
  ClickForTesting(w->Command3);
  EXPECT_TRUE(fs::exists(chosen / "20150320_143005.jpg"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Text, u"拍照成功  保存路径\r" + FromUtf8((chosen / "20150320_143005.jpg").string()));
}

TEST_F(FrmTessomaTest, PictureTwoShowsTheWholeFullSizePhotoScaledToItsBox) {
  // A plain white frame much larger than the box: its edges can be found by colour, and showing it
  // unscaled or cropped would give the wrong height.
  auto w = Loaded({{.name = u"Cam", .width = 1920, .height = 1080, .pattern = "white"}});
  ASSERT_TRUE(WaitForGraphState(w->Camera(), State_Running));
  ClickForTesting(w->Command3);
  ASSERT_TRUE(w->Picture2.Picture());
  EXPECT_EQ(w->Picture2.SizeMode(), PictureSizeMode::Zoom);
  PictureImage photo;
  ASSERT_TRUE(GetPictureImage(w->Picture2.Picture().get(), &photo));
  EXPECT_EQ(photo.width, 1920) << "the picture object stays the full frame";
  EXPECT_EQ(photo.height, 1080);
  // Drawn whole: the white frame spans the box's width, and keeps 16:9 in height.
  DoEvents();
  const PictureImage shown = GrabForTesting(w->Picture2);
  // The photo has only the area inside the border, which is taken off on both sides.
  const int inner = shown.width - 2 * kPictureBoxBorderPixels;
  // White, not the box's light grey background.
  auto white = [&](int x, int y) {
    // Pixels lie row by row with one colour to a byte. Accepting 250 and up leaves room for small
    // losses on the way from the frame to the screen.
    const std::uint32_t p = shown.pixels[static_cast<std::size_t>(y) * shown.width + x];
    return (p & 0xFF) >= 250 && ((p >> 8) & 0xFF) >= 250 && ((p >> 16) & 0xFF) >= 250;
  };
  // Walks down the middle column and keeps the first and last white row, which gives the drawn
  // height without knowing where the photo sits.
  int top = -1, bottom = -1;
  const int midX = shown.width / 2;
  for (int y = kPictureBoxBorderPixels; y < shown.height - kPictureBoxBorderPixels; ++y)  // inside the border
    if (white(midX, y)) {
      if (top < 0) top = y;
      bottom = y;
    }
  ASSERT_GE(top, 0) << "no photo drawn";
  // At 16:9 an inner width of 320 should give 180 rows; two rows of slack cover rounding at the
  // scaled edges.
  EXPECT_NEAR(bottom - top + 1, inner * 9.0 / 16.0, 2.0);
  EXPECT_TRUE(white(kPictureBoxBorderPixels + 1, (top + bottom) / 2)) << "the left edge of the photo is shown";
  // One pixel in from the edge, as on the left: in a box 100 wide with a border of 2, the last
  // inner column is 97 and 96 is tested.
  EXPECT_TRUE(white(shown.width - kPictureBoxBorderPixels - 2, (top + bottom) / 2)) << "its right edge too";
}

// A program folder whose name is not UTF-8 is the folder written, byte for byte.
TEST_F(FrmTessomaTest, AProgramFolderNamedInOtherBytesIsWhereThePhotoGoes) {
  // Neither byte forms valid UTF-8 here, so the name survives only if the conversion to UTF-16 and
  // back keeps such bytes.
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
  // Just one entry, so nothing was written beside the photo under another spelling.
  EXPECT_EQ(std::distance(fs::directory_iterator(odd), fs::directory_iterator()), 1);
}

TEST_F(FrmTessomaTest, UnloadReleasesTheCameraWithoutStoppingIt) {
  auto w = Loaded();
  // This reference keeps the graph alive after the window has let go of it, so its state can still
  // be asked.
  ComPtr<IMediaControl> graph = clsCameraTestAccess::Graph(w->Camera());
  ASSERT_TRUE(graph);
  ASSERT_TRUE(WaitForGraphState(w->Camera(), State_Running));
  w->Window().Unload();
  EXPECT_FALSE(w->HasCamera());
  // Starts at a value that is no state, so a call that leaves it alone cannot pass for
  // State_Running.
  OAFilterState s = -1;
  EXPECT_EQ(graph->GetState(100, &s), S_OK);
  EXPECT_EQ(s, State_Running) << "nothing stops the graph on unload";
}

// The window on the virtual camera, which a test unplugs or makes busy.
class FrmTessomaCameraFaultsTest : public FrmTessomaTest {
 protected:
  static constexpr char16_t kCamera[] = u"Tessoma Virtual Camera";
  std::unique_ptr<frmTessoma> LoadedOnVirtualCamera() {
    // Ends any fake list, which would otherwise hide the virtual camera.
    devices.reset();  // the devices GStreamer finds
    auto window = std::make_unique<frmTessoma>();
    window->Window().Show();
    DoEvents();
    return window;
  }
  // Handles events until pred holds or the time is up.
  template <typename Pred>
  static bool WaitUntil(Pred pred, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the time, so one that already holds succeeds even with a
    // limit of zero. Given a condition that is never true, this simply lets time pass while events
    // are handled, and the tests below use it that way too.
    while (!pred()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      DoEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  // Counts every entry, so a stray or half-written file shows up as well as a photo.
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
  // A good photo first: it fills Picture2 and the folder, so the clicks after the unplugging can
  // be seen to clear the one and leave the other alone.
  ClickForTesting(w->Command3);
  ASSERT_TRUE(w->Picture2.Picture());
  ASSERT_EQ(FilesInFolder(), 1u);

  state.Set("unplugged");
  // The window learns of the loss through events, so the test waits for the preview to end before
  // it clicks.
  ASSERT_TRUE(WaitUntil([&] { return !w->Previewing(); }, std::chrono::seconds(3)));
  // The second click shows that the reason is kept and not used up by the first report.
  for (int click = 0; click < 2; ++click) {
    messages.clear();
    const auto start = std::chrono::steady_clock::now();
    ClickForTesting(w->Command3);
    // The click must answer from the known loss and not sit waiting for a frame that cannot come.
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
  // The camera itself is fine and only the state query fails, so there is no camera error to quote
  // and the message has to fall back on the status code.
  SetGetStateFailureForTesting(clsCameraTestAccess::GraphBuilder(w->Camera()).get(), E_FAIL);
  ClickForTesting(w->Command3);
  // Zero takes the forced failure away again.
  SetGetStateFailureForTesting(clsCameraTestAccess::GraphBuilder(w->Camera()).get(), 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Text, u"拍照失败: 摄像机没有进入暂停状态，取不到画面 (错误 300)");
  EXPECT_EQ(FilesInFolder(), 0u);
}

TEST_F(FrmTessomaCameraFaultsTest, UnpluggedCameraIsNoticedInPictureOneAndTheReplugRestartsThePreview) {
  auto w = LoadedOnVirtualCamera();
  ASSERT_TRUE(WaitForGraphState(w->Camera(), State_Running));
  ASSERT_TRUE(w->Previewing());
  EXPECT_EQ(w->Picture1.PrintedText(), u"");

  state.Set("unplugged");
  ASSERT_TRUE(WaitUntil([&] { return !w->Previewing(); }, std::chrono::seconds(3)));
  // The device monitor's report of the removal comes too; it changes nothing.
  WaitUntil([] { return false; }, std::chrono::milliseconds(700));
  // Read after the extra wait, so a later report of the same removal would show here if it had
  // replaced the notice.
  const std::u16string notice = w->Picture1.PrintedText();
  EXPECT_TRUE(Contains(notice, u"摄像机已断开: Tessoma Virtual Camera")) << ToUtf8(notice);
  EXPECT_TRUE(Contains(notice, u"was disconnected.")) << ToUtf8(notice);
  EXPECT_FALSE(clsCameraTestAccess::VideoWindow(w->Camera())) << "the video window left Picture1 to the notice";
  ClickForTesting(w->Command3);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Text, u"拍照失败: Tessoma Virtual Camera: Device \"Tessoma Virtual Camera\" was disconnected.");
  EXPECT_EQ(FilesInFolder(), 0u);

  const auto replugged = std::chrono::steady_clock::now();
  state.Clear("unplugged");
  // Asks for several frames as well, since a restarted preview may count as running before a
  // picture moves.
  ASSERT_TRUE(WaitUntil([&] { return w->Previewing() && w->Camera().FramesArrived() > 3; }, std::chrono::seconds(3)))
      << "no moving picture after the replug";
  // Only recorded in the test report; the limit that can fail the test is the three seconds above.
  RecordProperty("recovery_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                     std::chrono::steady_clock::now() - replugged)
                                                     .count()));
  EXPECT_EQ(w->Picture1.PrintedText(), u"");
  const auto& vw = clsCameraTestAccess::VideoWindow(w->Camera());
  ASSERT_TRUE(vw);
  OAHWND owner = 0;
  vw->get_Owner(&owner);
  // After the restart the video window must sit in Picture1 again, not float on its own.
  EXPECT_EQ(owner, w->Picture1.hWnd());
  messages.clear();
  ClickForTesting(w->Command3);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(Contains(messages[0].Text, u"拍照成功  保存路径")) << ToUtf8(messages[0].Text);
  EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(FrmTessomaCameraFaultsTest, BusyCameraAtLoadIsNoticedAndPreviewsOnceTheOtherProgramLetsGo) {
  // Set before the window is made, so that the first start already fails.
  state.Set("busy");
  auto w = LoadedOnVirtualCamera();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Kind, MessageBoxKind::Error) << "a failed start is reported as before";
  EXPECT_TRUE(Contains(messages[0].Text, u"Tessoma Virtual Camera: Device \"Tessoma Virtual Camera\" is busy"))
      << ToUtf8(messages[0].Text);
  EXPECT_TRUE(w->Window().Visible());
  EXPECT_FALSE(w->Previewing());
  EXPECT_TRUE(Contains(w->Picture1.PrintedText(), u"摄像机正被其他程序使用: Tessoma Virtual Camera"))
      << ToUtf8(w->Picture1.PrintedText());

  // Still busy a few tries later: a click says why and writes nothing.
  WaitUntil([] { return false; }, std::chrono::milliseconds(1500));
  EXPECT_FALSE(w->Previewing());
  ClickForTesting(w->Command3);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].Kind, MessageBoxKind::Message);
  EXPECT_TRUE(Contains(messages[1].Text, u"拍照失败: Tessoma Virtual Camera: ")) << ToUtf8(messages[1].Text);
  EXPECT_TRUE(Contains(messages[1].Text, u"is busy")) << ToUtf8(messages[1].Text);
  EXPECT_EQ(FilesInFolder(), 0u);
  EXPECT_EQ(messages.size(), 2u) << "the tries show no message boxes";

  state.Clear("busy");
  ASSERT_TRUE(WaitUntil([&] { return w->Previewing() && w->Camera().FramesArrived() > 3; }, std::chrono::seconds(3)));
  // The same window recovers by itself; nothing is reloaded between the refusal and this click.
  ClickForTesting(w->Command3);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_TRUE(Contains(messages[2].Text, u"拍照成功")) << ToUtf8(messages[2].Text);
  EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(FrmTessomaCameraFaultsTest, NoCameraAtLoadThenPluggedInPreviewsAndAClickTakesAPhoto) {
  // With the virtual camera gone from the start there is no device to name, unlike the unplugging
  // of a running one.
  state.Set("unplugged");
  auto w = LoadedOnVirtualCamera();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Text, u"未找到可用的摄像机");
  EXPECT_TRUE(Contains(w->Picture1.PrintedText(), u"未找到可用的摄像机"));
  ClickForTesting(w->Command3);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].Kind, MessageBoxKind::Message) << "no run-time error";
  // The click gives the same reason as the load did, behind the prefix for a failed photo.
  EXPECT_EQ(messages[1].Text, u"拍照失败: 未找到可用的摄像机");

  state.Clear("unplugged");
  ASSERT_TRUE(WaitUntil([&] { return w->Previewing() && w->Camera().FramesArrived() > 3; }, std::chrono::seconds(3)));
  ClickForTesting(w->Command3);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_TRUE(Contains(messages[2].Text, u"拍照成功")) << ToUtf8(messages[2].Text);
  EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(FrmTessomaCameraFaultsTest, RunningCameraThatSendsNoFramesCountsAsFailed) {
  // The graph starts as usual but no frame ever comes, so only the window's own watch on arriving
  // frames can notice it.
  auto w = Loaded({{.name = u"Cam", .deliversFrames = false}});
  EXPECT_TRUE(w->Previewing()) << "started: the graph is on its way to running";
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitUntil([&] { return !w->Previewing(); }, frmTessoma::kFrameStallLimit + std::chrono::seconds(2)));
  // Guards against giving up too early. The clock here starts after loading, when the window may
  // already have been counting, hence the 300 ms of slack.
  EXPECT_GE(std::chrono::steady_clock::now() - start, frmTessoma::kFrameStallLimit - std::chrono::milliseconds(300));
  EXPECT_TRUE(Contains(w->Picture1.PrintedText(), u"摄像机没有画面: Cam")) << ToUtf8(w->Picture1.PrintedText());
  messages.clear();
  ClickForTesting(w->Command3);
  ASSERT_EQ(messages.size(), 1u);
  // The five seconds are written out, so this line has to change together with the stall limit.
  EXPECT_EQ(messages[0].Text, u"拍照失败: Cam: 5 秒内没有收到新画面。");
}

// The options that reach the window: which camera, and at what size.
TEST_F(FrmTessomaTest, DeviceByNameInAnyCaseIsTheOneStarted) {
  // The camera asked for is second in the list, so a fall back to the first one would be caught.
  auto w = Loaded({{u"First"}, {u"Second Cam"}}, WindowOptions{.DeviceName = u"second cam"});
  EXPECT_EQ(GraphFilterNames(w->Camera()).at(0), u"Second Cam");
  EXPECT_TRUE(w->Previewing());
}

TEST_F(FrmTessomaTest, DeviceThatIsNotListedIsNamedAndWaitedFor) {
  // One camera is listed, so index 3 matches nothing; the message repeats the number as it was
  // given.
  auto w = Loaded({{u"First"}}, WindowOptions{.DeviceIndex = 3});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Text, u"未找到摄像机: 3");
  EXPECT_FALSE(w->Previewing());
  EXPECT_TRUE(w->Window().Visible());
}

TEST_F(FrmTessomaCameraFaultsTest, SizeAskedForIsTheSizeTheCameraDelivers) {
  devices.reset();
  auto w = std::make_unique<frmTessoma>(WindowOptions{.Width = 1280, .Height = 720});
  w->Window().Show();
  ASSERT_TRUE(WaitForGraphState(w->Camera(), State_Running));
  // Zero is not a size that could pass, so the values must really come from the camera.
  std::int32_t width = 0, height = 0;
  ASSERT_EQ(clsCameraTestAccess::BasicVideo(w->Camera())->get_VideoWidth(&width), S_OK);
  ASSERT_EQ(clsCameraTestAccess::BasicVideo(w->Camera())->get_VideoHeight(&height), S_OK);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);
  // No end status means that the window goes on running; the next test shows the opposite case.
  EXPECT_FALSE(w->EndStatus());
}

TEST_F(FrmTessomaCameraFaultsTest, SizeTheCameraDoesNotOfferEndsWithTheSizesItOffers) {
  devices.reset();
  auto w = std::make_unique<frmTessoma>(WindowOptions{.Width = 1000, .Height = 1000});
  w->Window().Show();
  // The message is there as soon as Show returns, with no DoEvents in between.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(Contains(messages[0].Text, u"不提供 1000x1000 的画面")) << ToUtf8(messages[0].Text);
  EXPECT_TRUE(Contains(messages[0].Text, u"640x480, 1280x720, 1920x1080")) << ToUtf8(messages[0].Text);
  ASSERT_TRUE(w->EndStatus());
  // This matches no wrong-option status, which is 2: the size was well formed, but the camera
  // cannot deliver it.
  EXPECT_EQ(*w->EndStatus(), 1);
  // The text kept for the caller is the one the user saw, so both tell the same reason.
  EXPECT_EQ(w->EndMessage(), messages[0].Text);
}

}  // namespace
}  // namespace tessoma
