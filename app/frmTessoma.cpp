#include "app/frmTessoma.h"

#include <cmath>

#include "camera/CameraStatus.h"
#include "snapshot/SnapshotPath.h"

namespace tessoma {

namespace {
FormDesign WindowDesign() {
  FormDesign d;
  d.Name = u"frmTessoma";
  d.Caption = u"Tessoma 网络摄像头照相 测试文件 - 实时预览与拍照";
  d.Left = 120;
  d.Top = 450;
  d.Width = 13035;
  d.Height = 7170;
  d.StartUpPosition = StartUpPositionConstants::WindowsDefault;
  return d;
}

// Rounds to the nearest whole number, halves to even, into 32 bits; out of range raises 6.
std::int32_t RoundToLong(float value) {
  const float r = std::nearbyint(value);
  if (!(r >= -2147483648.0f && r < 2147483648.0f)) Raise(err::kOverflow);
  return static_cast<std::int32_t>(r);
}

// Why a snapshot brought no picture: what the camera's graph reported ("<device>: <cause>"),
// else what the camera's status code means.
std::u16string SnapshotFailureCause(const clsCamera& camera) {
  std::u16string cause = camera.GraphErrorText();
  if (!cause.empty()) return cause;
  switch (camera.Error) {
    case camera_status::kNoGraph: cause = u"摄像机没有启动"; break;
    case camera_status::kNotPaused: cause = u"摄像机没有进入暂停状态，取不到画面"; break;
    case camera_status::kNoPicture: cause = u"无法把画面转换成图片"; break;
    default: cause = u"没有取得画面"; break;
  }
  return cause + u" (错误 " + FromUtf8(std::to_string(camera.Error)) + u")";
}
}  // namespace

frmTessoma::frmTessoma()
    : form_(WindowDesign()),
      Picture2(form_.AddPictureBox({u"Picture2", 180, 900, 5415, 6105, vbTwips})),
      Command3(form_.AddCommandButton({u"Command3", u"照相", 240, 90, 1365, 495})),
      Picture1(form_.AddPictureBox({u"Picture1", 5850, 900, 7065, 6165, vbPixels})) {
  form_.OnLoad([this] { Form_Load(); });
  form_.OnUnload([this](std::int16_t& Cancel) { Form_Unload(Cancel); });
  Command3.OnClick([this] { Command3_Click(); });
}

frmTessoma::~frmTessoma() = default;

clsCamera& frmTessoma::Camera() {
  if (!camera_) camera_ = std::make_unique<clsCamera>();
  return *camera_;
}

void frmTessoma::Form_Load() {
  form_.SetScaleMode(vbPixels);
  Picture1.SetScaleMode(vbPixels);

  float W = form_.ScaleWidth();
  float H = form_.ScaleHeight();
  Picture1.Move(10.0f, 50.0f, W / 2.0f, H - 100.0f);

  W = form_.ScaleWidth();
  H = form_.ScaleHeight();
  Picture2.Move(Picture1.Left() + Picture1.ScaleWidth() + 20.0f, 50.0f, W / 2.0f - 50.0f, H - 80.0f);

  const HWND hWnd = Picture1.hWnd();
  const float PW = Picture1.ScaleWidth();
  const float PH = Picture1.ScaleHeight();
  (void)Camera().StartCamera(hWnd, RoundToLong(PW), RoundToLong(PH - 20.0f), 0);
}

void frmTessoma::Form_Unload(std::int16_t& Cancel) {
  // The camera object releases every reference it holds; the graph is not stopped first.
  camera_.reset();
}

void frmTessoma::Command3_Click() {
  const std::u16string path = SnapshotPath(App.Path(), Now());
  ComPtr<IUnknown> picture = Camera().SaveAsJpg(path, 80);
  Picture2.SetPicture(picture);
  if (!picture) {
    // Nothing was written: reporting the path would tell the user a photo exists.
    MsgBox(u"拍照失败: " + SnapshotFailureCause(Camera()));
    return;
  }
  MsgBox(u"拍照成功  保存路径\r" + path);
}

}  // namespace tessoma
