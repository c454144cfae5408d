// What both preview benchmarks stand on: the virtual camera (1280x720 unless set) in a control folder
// of the run's own, a Qt window with a picture box placed as the main window places Picture1,
// and waits for frames drawn into the video window. UI thread.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "camera/clsCamera.h"
#include "platform/dshow/video_testing.h"
#include "platform/ui.h"
#include "platform/ui/testing.h"
#include "tests/support/clsCameraTestAccess.h"

namespace tessoma::bench {

using Clock = std::chrono::steady_clock;

inline constexpr char16_t kVideoInputCategory[] = u"{860BB310-5D01-11d0-BD3B-00A0C911CE86}";
inline constexpr char16_t kVirtualCamera[] = u"Tessoma Virtual Camera";

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class PreviewHost final {
 public:
  // False (with the reason printed) when there is no display, no virtual camera or no folder.
  bool SetUp(const char* name) {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/tessoma-" + name + "-XXXXXX";
    if (!mkdtemp(templ.data())) {
      std::perror("mkdtemp");
      return false;
    }
    folder_ = templ;
    // The camera reads its mode from here, so other runs on this machine are not disturbed.
    setenv("TESSOMA_VCAM_STATE_DIR", folder_.c_str(), 1);
    std::ofstream(folder_ / "mode") << "1280x720\n";
    if (!std::getenv("DISPLAY")) {
      std::printf("%s: needs an X display (scripts/test.sh --bench runs it under xvfb-run)\n", name);
      return false;
    }
    (void)ApplicationForTesting();
    RegisterDShowClasses();
    answerer_ = std::make_unique<ScopedMessageBoxHandlerForTesting>([name](const MessageBoxRecord& r) {
      std::printf("%s: message box: %s\n", name, ToUtf8(r.Text).c_str());
      return vbOK;
    });

    // The main window's layout: Picture1 at 10, 50, 430 x 340 pixels with a 2-pixel border.
    FormDesign d;
    d.Name = u"bench";
    d.Caption = u"bench";
    d.Width = 13035;
    d.Height = 7170;
    form_ = std::make_unique<Form>(d);
    box_ = &form_->AddPictureBox({u"Picture1", 150, 750, 6450, 5100, vbPixels});
    form_->Show();
    for (int i = 0; i < 20; ++i) DoEvents();

    clsCamera probe;
    std::shared_ptr<Collection> filters;
    Variant names = probe.GetDevicesInCategory(kVideoInputCategory, filters);
    const VariantArray& list = names.AsArray();
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].AsString() == kVirtualCamera) index_ = static_cast<std::int32_t>(i);
    if (index_ < 0) {
      std::printf("%s: the virtual camera is not on GST_PLUGIN_PATH\n", name);
      return false;
    }
    return true;
  }

  ~PreviewHost() {
    answerer_.reset();
    form_.reset();
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }

  // The size (and format) the camera comes up in from its next negotiation on.
  void SetMode(const std::string& mode) { std::ofstream(folder_ / "mode") << mode << "\n"; }

  HWND hWnd() const { return box_->hWnd(); }
  // The video window's size as the main window asks for it: the box's inner area, 20 pixels less high.
  std::int32_t Width() const { return static_cast<std::int32_t>(box_->ScaleWidth()); }
  std::int32_t Height() const { return static_cast<std::int32_t>(box_->ScaleHeight()) - 20; }
  std::int32_t CameraIndex() const { return index_; }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<ScopedMessageBoxHandlerForTesting> answerer_;
  std::unique_ptr<Form> form_;
  PictureBox* box_ = nullptr;
  std::int32_t index_ = -1;
};

// Polls until the graph's video window has had `frames` frames drawn; the time it saw the
// last of them, or nothing after the time-out.
inline std::optional<Clock::time_point> WaitForFramesDrawn(IUnknown* graph, std::uint64_t frames,
                                                           std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (FramesDrawnForTesting(graph) < frames) {
    if (Clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::microseconds(250));
  }
  return Clock::now();
}

}  // namespace tessoma::bench
