// tessoma-cli snap [--device N] [--quality Q] [PATH|-]: a snapshot through the camera object,
// with the preview rendered off screen; prints the path written, or writes the photo to
// standard output.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "camera/clsCamera.h"
#include "platform/dshow.h"
#include "platform/ui/datetime.h"
#include "snapshot/SnapshotPath.h"
#include "tools/cli/command.h"

namespace tessoma::cli {
namespace {

struct SnapOptions {
  int device = 0;
  int quality = 80;
  std::string path;
};

int Snap(const SnapOptions& o) {
  RegisterDShowClasses();
  SetVideoRenderingOffscreen(true);
  clsCamera camera;
  (void)camera.StartCamera(0, 640, 480, o.device);
  // A start that ended at one of its messages (shown on standard error) leaves the graph stopped.
  if (camera.GraphState(0) == State_Stopped) Raise(err::kProgramError, u"the camera did not start");

  // "-" is standard output, which the platform's writer knows by this name.
  const bool toStandardOutput = o.path == "-";
  const std::u16string path =
      toStandardOutput ? std::u16string(u"/dev/stdout")
      : o.path.empty() ? SnapshotPath(FromUtf8(std::filesystem::current_path().string()), Now())
                       : FromUtf8(o.path);
  // The first frame may still be on its way: the renderer has none to give until it arrives.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    ComPtr<IUnknown> picture;
    try {
      picture = camera.SaveAsJpg(path, static_cast<std::uint8_t>(o.quality));
    } catch (const RaisedError& e) {
      if (e.Number() == err::kInvalidCall || std::chrono::steady_clock::now() >= deadline) throw;
      // A failed grab leaves the graph paused; let it run until the frame is there.
      (void)camera.ResumeCamera();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    if (!picture)
      Raise(err::kProgramError, u"the camera gave no frame (status " + FromUtf8(std::to_string(camera.Error)) + u")");
    // Standard output holds the photo then, and nothing else.
    if (!toStandardOutput) std::printf("%s\n", ToUtf8(path).c_str());
    return kExitOk;
  }
}

const CommandRegistrar kSnap("snap", [](CLI::App& app, int* status) {
  auto o = std::make_shared<SnapOptions>();
  auto* sub = app.add_subcommand("snap", "Take a snapshot from a camera and store it as a JPEG file");
  sub->add_option("--device", o->device, "0-based index of the video input device (see 'devices')")
      ->check(CLI::NonNegativeNumber);
  sub->add_option("--quality", o->quality, "JPEG quality, 0 to 100")->check(CLI::Range(0, 100));
  sub->add_option("path", o->path, "File to write, or - for standard output; default yyyymmdd_hhmmss.jpg in the current folder");
  sub->callback([o, status] { *status = Snap(*o); });
});

}  // namespace
}  // namespace tessoma::cli
