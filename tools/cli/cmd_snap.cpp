// tessoma-cli snap [options] [PATH|-]: one photo from a camera through the camera object,
// with the preview rendered off screen, for scripts: by default it waits until the picture
// has settled after the start (exposure and focus), then prints the path written, or writes
// the photo to standard output.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/clsCamera.h"
#include "discovery/DeviceCategories.h"
#include "discovery/GetDevicesInCategory.h"
#include "platform/dshow.h"
#include "platform/ui/datetime.h"
#include "snapshot/FrameSettling.h"
#include "snapshot/SnapshotPath.h"
#include "tools/cli/command.h"

namespace tessoma::cli {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultQuality = 80;
constexpr double kDefaultTimeoutSeconds = 3.0;

struct SnapOptions {
  std::string strDevice = "0";  // index, or a device's name
  int lngQuality = kDefaultQuality;
  int lngSkip = -1;  // -1: wait for a settled picture
  double dblTimeout = kDefaultTimeoutSeconds;
  std::int32_t lngWidth = 0, lngHeight = 0;  // 0: the camera's own size
  bool bVerbose = false;
  std::string strPath;
};

// The one place a PATH argument becomes the file written: none names a new file in the
// current folder after the moment; "-" is standard output, which the platform's writer
// knows by this name.
struct Output {
  std::u16string path;
  bool toStandardOutput = false;
};
Output OutputPath(const std::string& strPath) {
  if (strPath == "-") return {u"/dev/stdout", true};
  if (strPath.empty()) return {SnapshotPath(FromUtf8(std::filesystem::current_path().string()), Now()), false};
  return {FromUtf8(strPath), false};
}

// The 0-based index of the device given by index or by name (any letter case).
std::int32_t DeviceIndex(const std::string& device) {
  const bool isIndex = !device.empty() && device.find_first_not_of("0123456789") == std::string::npos;
  if (isIndex) return std::stoi(device);
  std::shared_ptr<Collection> filters;
  const Variant names = GetDevicesInCategory(kVideoInputDeviceCategory, filters);
  const VariantArray& list = names.AsArray();
  std::u16string known;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::u16string name = list[i].IsEmpty() ? std::u16string() : list[i].AsString();
    if (EqualsNoCase(name, FromUtf8(device))) return static_cast<std::int32_t>(i);
    known += (known.empty() ? u"" : u", ") + (u"\"" + name + u"\"");
  }
  Raise(err::kProgramError, u"no video input device is named \"" + FromUtf8(device) + u"\" (devices: " +
                                (known.empty() ? u"none" : known) + u")");
}

// "WxH" with both at least 1; anything else is a usage error.
bool ParseSize(const std::string& text, std::int32_t* width, std::int32_t* height) {
  unsigned w = 0, h = 0;
  char x = 0, rest = 0;
  if (std::sscanf(text.c_str(), "%u%c%u%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X')) return false;
  if (w == 0 || h == 0 || w > 65535 || h > 65535) return false;
  *width = static_cast<std::int32_t>(w);
  *height = static_cast<std::int32_t>(h);
  return true;
}

std::int32_t RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<std::int32_t>(std::max<long long>(left, 0));
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", seconds);
  return text;
}
std::string Seconds(Clock::duration d) { return Seconds(std::chrono::duration<double>(d).count()); }

struct Taken {
  std::uint64_t frame = 0;  // the stream's frame that is held for the photo
  bool settled = false;
};

// Holds the stream's frame `number` as the current image; fails when it does not come in time.
Taken TakeFrame(IRendererFrames& frames, std::uint64_t number, Clock::time_point deadline, double timeout) {
  RaiseIfFailed(frames.HoldFrame(number));
  std::uint64_t kept = 0;
  while (kept < number) {
    const HRESULT hr = frames.WaitForFrame(kept, RemainingMs(deadline), &kept);
    RaiseIfFailed(hr);
    if (hr == S_FALSE)
      Raise(err::kProgramError, u"only " + FromUtf8(std::to_string(kept)) + u" frames arrived within " +
                                    FromUtf8(Seconds(timeout)) + u" s");
  }
  return {kept, false};
}

// Holds each new frame in turn until the picture has settled or time is up; the frame held
// last stays the current image.
Taken TakeSettledFrame(IRendererFrames& frames, IBasicVideo2& video, Clock::time_point deadline, double timeout) {
  SettleDetector detector;
  std::vector<std::int32_t> dib;
  Taken taken;
  for (;;) {
    RaiseIfFailed(frames.HoldFrame(taken.frame + 1));
    std::uint64_t kept = 0;
    const HRESULT hr = frames.WaitForFrame(taken.frame, RemainingMs(deadline), &kept);
    RaiseIfFailed(hr);
    if (hr == S_FALSE) break;  // time is up: the last frame held is the photo
    taken.frame = kept;
    std::int32_t bytes = 0;
    RaiseIfFailed(video.GetCurrentImage(&bytes, nullptr));
    dib.resize((static_cast<std::size_t>(bytes) + 3) / 4);
    bytes = static_cast<std::int32_t>(dib.size() * 4);
    RaiseIfFailed(video.GetCurrentImage(&bytes, dib.data()));
    if (detector.Add(MeasureFrame(dib))) {
      taken.settled = true;
      return taken;
    }
  }
  if (taken.frame == 0)
    Raise(err::kProgramError, u"no frame arrived within " + FromUtf8(Seconds(timeout)) + u" s");
  // No later frame replaces the one kept now: the last one measured, or one just after it.
  RaiseIfFailed(frames.HoldFrame(taken.frame));
  RaiseIfFailed(frames.get_FrameNumber(&taken.frame));
  return taken;
}

int Snap(const SnapOptions& o) {
  const auto started = Clock::now();
  const auto deadline = started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.dblTimeout));
  RegisterDShowClasses();
  SetVideoRenderingOffscreen(true);
  const std::int32_t device = DeviceIndex(o.strDevice);
  const Output output = OutputPath(o.strPath);

  clsCamera camera;
  camera.SetCaptureSize(o.lngWidth, o.lngHeight);
  (void)camera.StartCamera(0, 640, 480, device);
  // A start that ended at one of its messages (shown on standard error) leaves the graph stopped.
  if (camera.GraphState(0) == State_Stopped) Raise(err::kProgramError, u"the camera did not start");

  ComPtr<IRendererFrames> frames = camera.RendererFrames();
  HRESULT hr = S_OK;
  ComPtr<IBasicVideo2> video = RequireObject(frames).As<IBasicVideo2>(&hr);
  RaiseIfFailed(hr);
  const Taken taken = o.lngSkip >= 0
                          ? TakeFrame(*frames, static_cast<std::uint64_t>(o.lngSkip) + 1, deadline, o.dblTimeout)
                          : TakeSettledFrame(*frames, *video, deadline, o.dblTimeout);
  if (o.lngSkip < 0 && !taken.settled)
    PrintError("tessoma-cli snap: the picture did not settle within " + Seconds(deadline - started) +
               " s; using the last frame (frame " + std::to_string(taken.frame) + ")");

  // The held frame is the current image the camera saves.
  ComPtr<IUnknown> picture = camera.SaveAsJpg(output.path, static_cast<std::uint8_t>(o.lngQuality));
  if (!picture)
    Raise(err::kProgramError, u"the camera gave no frame (status " + FromUtf8(std::to_string(camera.Error)) + u")");
  if (o.bVerbose)
    PrintError("tessoma-cli snap: frame " + std::to_string(taken.frame) +
               (o.lngSkip >= 0 ? std::string(" (skipped ") + std::to_string(o.lngSkip) + ")"
                               : taken.settled ? " (settled)" : " (not settled)") +
               " after " + Seconds(Clock::now() - started) + " s");
  // Standard output holds the photo then, and nothing else.
  if (!output.toStandardOutput) std::printf("%s\n", ToUtf8(output.path).c_str());
  return kExitOk;
}

const CommandRegistrar kSnap("snap", [](CLI::App& app, int* status) {
  auto o = std::make_shared<SnapOptions>();
  auto* sub = app.add_subcommand("snap", "Take a photo from a camera and store it as a JPEG file");
  sub->add_option("--device", o->strDevice,
                  "Video input device: its 0-based index or its name, in any letter case (see 'devices')")
      ->capture_default_str();
  sub->add_option("--quality", o->lngQuality, "JPEG quality, 0 to 100")->check(CLI::Range(0, 100))->capture_default_str();
  sub->add_option("--skip", o->lngSkip,
                  "Take the frame after the first N frames of the stream, without waiting for the picture to settle "
                  "(default: wait for it)")
      ->check(CLI::NonNegativeNumber);
  sub->add_option("--timeout", o->dblTimeout,
                  "Seconds to wait for a settled picture (or for the frame --skip asks for); when a settled picture "
                  "takes longer, the last frame is used and a note goes to standard error")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  sub->add_option_function<std::string>(
         "--size",
         [o](const std::string& text) {
           if (!ParseSize(text, &o->lngWidth, &o->lngHeight))
             throw CLI::ValidationError("--size", "not a frame size WxH: '" + text + "'");
         },
         "Frame size to ask the camera for, e.g. 1280x720 (default: the size the camera is in); one it does not "
         "offer fails, naming those it does (see 'devices -l')")
      ->type_name("WxH");
  sub->add_flag("-v,--verbose", o->bVerbose, "Say on standard error which frame was taken and how long it took");
  sub->add_option("path", o->strPath,
                  "File to write, or - for standard output (default: yyyymmdd_hhmmss.jpg in the current folder)");
  sub->set_version_flag("--version", std::string("tessoma-cli ") + TESSOMA_VERSION);
  sub->footer(
      "By default the photo is taken once the picture has settled after the camera started: brightness and\n"
      "sharpness steady over 4 frames (within 2% and 10%), as they are once auto-exposure has found its level.\n"
      "On success the path written is the only output on standard output (with PATH -, the photo is).\n"
      "Exit status: 0 the photo was written, 1 it was not (the cause on standard error), 2 bad arguments.");
  sub->callback([o, status] { *status = Snap(*o); });
});

}  // namespace
}  // namespace tessoma::cli
