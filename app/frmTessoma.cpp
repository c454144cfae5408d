#include "app/frmTessoma.h"

#include <cmath>

#include "camera/CameraStatus.h"
#include "discovery/DeviceCategories.h"
#include "platform/dshow/uuids.h"
#include "snapshot/SnapshotFolder.h"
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

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) {
           return lower(x) == lower(y);
         });
}

// "<device>: <cause>" as the graph words it, without the device's name in front.
std::u16string WithoutDevice(const std::u16string& text, const std::u16string& device) {
  const std::u16string prefix = device + u": ";
  return text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text;
}

std::u16string Seconds(std::chrono::milliseconds ms) { return FromUtf8(std::to_string(ms.count() / 1000)); }
}  // namespace

frmTessoma::frmTessoma(WindowOptions options)
    : form_(WindowDesign()),
      Picture2(form_.AddPictureBox({u"Picture2", 180, 900, 5415, 6105, vbTwips})),
      Command3(form_.AddCommandButton({u"Command3", u"照相", 240, 90, 1365, 495})),
      Picture1(form_.AddPictureBox({u"Picture1", 5850, 900, 7065, 6165, vbPixels})),
      options_(std::move(options)) {
  form_.OnLoad([this] { Form_Load(); });
  form_.OnUnload([this](std::int16_t& Cancel) { Form_Unload(Cancel); });
  Command3.OnClick([this] { Command3_Click(); });
  tmrWatch_.SetInterval(static_cast<std::int32_t>(kWatchInterval.count()));
  tmrWatch_.OnTimer([this] { WatchCamera(); });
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
  // The whole photo, scaled to the box; the picture object keeps the full frame.
  Picture2.SetSizeMode(PictureSizeMode::Zoom);

  // Watching starts before the camera does, so a camera plugged in meanwhile is not missed.
  if (!devices_) devices_ = std::make_unique<DeviceNotification>(CLSID_VideoInputDeviceCategory);
  deviceChanges_ = devices_->Changes();
  tmrWatch_.SetEnabled(true);
  StartPreview(true);
}

void frmTessoma::Form_Unload(std::int16_t& Cancel) {
  tmrWatch_.SetEnabled(false);
  // The camera object releases every reference it holds; the graph is not stopped first.
  camera_.reset();
}

std::optional<std::int32_t> frmTessoma::FindCamera(std::u16string* name, std::int32_t* count) {
  std::shared_ptr<Collection> filters;
  Variant names = Camera().GetDevicesInCategory(kVideoInputDeviceCategory, filters);
  std::vector<std::u16string> list;
  if (filters && filters->Count() > 0)
    for (const Variant& n : names.AsArray()) list.push_back(n.AsString());
  *count = static_cast<std::int32_t>(list.size());
  // Once a camera previewed, it is the one looked for, wherever it is listed now.
  const std::optional<std::u16string> wanted = !deviceName_.empty() ? std::optional(deviceName_) : options_.DeviceName;
  if (wanted) {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (EqualsIgnoringCase(list[i], *wanted)) {
        *name = list[i];
        return static_cast<std::int32_t>(i);
      }
    *name = *wanted;
    return std::nullopt;
  }
  const std::int32_t index = options_.DeviceIndex.value_or(0);
  if (index < 0 || index >= *count) return std::nullopt;
  *name = list[static_cast<std::size_t>(index)];
  return index;
}

void frmTessoma::StartPreview(bool atLoad) {
  std::u16string name;
  std::int32_t count = 0;
  const std::optional<std::int32_t> index = FindCamera(&name, &count);
  if (!index && !atLoad) {
    // Still not there: the notice and what a click answers stay as they are, unless the
    // camera was there and failing until now.
    if (outage_ == Outage::Busy || outage_ == Outage::Failed || outage_ == Outage::Stalled)
      EnterOutage(Outage::Gone, name, {});
    nextTry_ = Clock::now() + kSearchInterval;
    return;
  }
  if (!index && count > 0) {
    // Asked for a camera that is not there: nothing to start, only to wait for.
    if (name.empty()) name = FromUtf8(std::to_string(options_.DeviceIndex.value_or(0)));
    MsgBox(u"未找到摄像机: " + name);
    EnterOutage(Outage::Gone, name, {});
    return;
  }

  const HWND hWnd = Picture1.hWnd();
  const float PW = Picture1.ScaleWidth();
  const float PH = Picture1.ScaleHeight();
  try {
    if (!atLoad) Camera().InitializeNew();
    Camera().SetCaptureSize(options_.Width, options_.Height);
    (void)Camera().StartCamera(hWnd, RoundToLong(PW), RoundToLong(PH - 20.0f), index.value_or(0));
  } catch (const RaisedError& e) {
    if (e.Number() == VFW_E_INVALIDMEDIATYPE && atLoad) {
      // The size asked for on the command line: nothing the window can wait for.
      Camera().CloseCamera();
      endStatus_ = kWindowExitFailed;
      endMessage_ = e.Description();
      tmrWatch_.SetEnabled(false);
      MsgBox(endMessage_);
      return;
    }
    const std::u16string cause = e.Description().empty() ? Camera().GraphErrorText() : e.Description();
    EnterOutage(Camera().CameraBusy() ? Outage::Busy : Outage::Failed, name, cause);
    if (atLoad) throw;  // reported as a failed load always was; the window waits for the camera
    return;
  }

  if (count == 0) {
    EnterOutage(Outage::NoCamera, {}, {});  // StartCamera said so in its message box
    return;
  }
  std::int32_t graphState = State_Stopped;
  try {
    graphState = Camera().GraphState();
  } catch (const RaisedError&) {
    // Failed as soon as it ran: the watch would find the same at its next look.
    EnterOutage(Camera().CameraBusy() ? Outage::Busy : Outage::Failed, name, Camera().GraphErrorText());
    return;
  }
  if (graphState == State_Stopped) {
    EnterOutage(Outage::NoCapturePin, name, {});  // StartCamera said so in its message box
    return;
  }
  state_ = State::Previewing;
  deviceName_ = name;
  outageCause_.clear();
  lastFrames_ = Camera().FramesArrived();
  lastFrameTime_ = Clock::now();
  Picture1.Cls();
}

void frmTessoma::EnterOutage(Outage kind, const std::u16string& device, const std::u16string& cause) {
  if (HasCamera()) Camera().CloseCamera();  // the video window leaves Picture1 free for the notice
  state_ = State::Outage;
  outage_ = kind;
  std::u16string headline, hint;
  switch (kind) {
    case Outage::NoCamera:
      headline = u"未找到可用的摄像机";
      hint = u"连接摄像机后，预览会自动开始。";
      break;
    case Outage::Gone:
      headline = u"摄像机已断开: " + device;
      hint = u"重新连接摄像机后，预览会自动恢复。";
      break;
    case Outage::Busy:
      headline = u"摄像机正被其他程序使用: " + device;
      hint = u"其他程序释放摄像机后，预览会自动恢复。";
      break;
    case Outage::Failed:
      headline = u"摄像机出错: " + device;
      hint = u"正在重新启动摄像机…";
      break;
    case Outage::Stalled:
      headline = u"摄像机没有画面: " + device;
      hint = u"正在重新启动摄像机…";
      break;
    case Outage::NoCapturePin:
      headline = u"没有发现可用的视频捕捉设备: " + device;
      hint = u"连接其他摄像机后会再试。";
      break;
  }
  std::u16string detail = WithoutDevice(cause, device);
  if (kind == Outage::Stalled) detail = Seconds(kFrameStallLimit) + u" 秒内没有收到新画面。";
  Picture1.Cls();
  Picture1.Print(headline);
  if (!detail.empty()) Picture1.Print(detail);
  Picture1.Print(hint);

  if (kind == Outage::NoCamera) {
    outageCause_ = headline;
  } else if (!cause.empty() || kind == Outage::Stalled) {
    outageCause_ = device.empty() ? detail : device + u": " + detail;
  } else {
    outageCause_ = headline;
  }
  // Listed but failing cameras are tried again soon; a vanished one when it comes back.
  const bool listed = kind == Outage::Busy || kind == Outage::Failed || kind == Outage::Stalled;
  nextTry_ = Clock::now() + (listed ? kRetryInterval : kSearchInterval);
}

void frmTessoma::WatchCamera() {
  if (endStatus_) return;
  try {
    WatchCameraOnce();
  } catch (const RaisedError& e) {
    // A look that fails (the device list cannot be read) must not bring up a box on every
    // tick: the notice says it, and the next try comes in its time.
    EnterOutage(Outage::Failed, deviceName_, e.Description());
  }
}

void frmTessoma::WatchCameraOnce() {
  const Clock::time_point now = Clock::now();
  if (state_ == State::Previewing) {
    clsCamera& camera = Camera();
    std::u16string error = camera.GraphErrorText();
    if (error.empty()) {
      const std::uint64_t frames = camera.FramesArrived();
      if (frames != lastFrames_) {
        lastFrames_ = frames;
        lastFrameTime_ = now;
        return;
      }
      // Paused for a snapshot, or on its way to running, the clock still runs: a camera that
      // sends nothing for this long is as good as gone.
      if (now - lastFrameTime_ < kFrameStallLimit) return;
      EnterOutage(Outage::Stalled, deviceName_, {});
      return;
    }
    const bool busy = camera.CameraBusy();
    std::u16string name;
    std::int32_t count = 0;
    const bool listed = FindCamera(&name, &count).has_value();
    EnterOutage(busy ? Outage::Busy : listed ? Outage::Failed : Outage::Gone, deviceName_, error);
    return;
  }

  // In an outage: try when the device monitor reported a change, or when it is time.
  const std::uint64_t changes = devices_ ? devices_->Changes() : 0;
  if (changes == deviceChanges_ && now < nextTry_) return;
  deviceChanges_ = changes;
  StartPreview(false);
}

void frmTessoma::Command3_Click() {
  if (state_ == State::Outage) {
    // No camera to take a photo with: say why, as a failed snapshot does.
    Picture2.SetPicture(nullptr);
    MsgBox(u"拍照失败: " + outageCause_);
    return;
  }
  const std::u16string path = SnapshotPath(SnapshotFolder(App.Path(), options_.Folder), Now());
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
