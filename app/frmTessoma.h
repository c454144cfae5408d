// frmTessoma: the program's only window. Shows the live camera picture in Picture1, the
// last snapshot in Picture2, and takes a snapshot with Command3. While the camera is gone
// or failed, Picture1 says so, and the window starts the camera again when it can. UI
// thread only.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/WindowOptions.h"
#include "camera/clsCamera.h"
#include "platform/dshow/device_notification.h"
#include "platform/ui.h"

namespace tessoma {

class frmTessoma final {
  Form form_;  // first: the controls below belong to it

 public:
  explicit frmTessoma(WindowOptions options = {});
  ~frmTessoma();
  frmTessoma(const frmTessoma&) = delete;
  frmTessoma& operator=(const frmTessoma&) = delete;

  Form& Window() { return form_; }
  PictureBox& Picture2;
  CommandButton& Command3;
  PictureBox& Picture1;

  // The camera reference: any use while it is unset first creates the camera object.
  clsCamera& Camera();
  [[nodiscard]] bool HasCamera() const { return static_cast<bool>(camera_); }

  void Form_Load();
  void Form_Unload(std::int16_t& Cancel);
  void Command3_Click();

  // Whether the camera previews; false while Picture1 shows why not.
  [[nodiscard]] bool Previewing() const { return state_ == State::Previewing; }
  // The exit status the program ends with at once, when the window cannot do its work (the
  // camera does not offer the size asked for), with the message it showed; empty otherwise.
  [[nodiscard]] std::optional<int> EndStatus() const { return endStatus_; }
  [[nodiscard]] const std::u16string& EndMessage() const { return endMessage_; }

  // How often the window looks at the camera, how long a running preview may go without
  // a new frame, and how often a camera that is listed but failed is tried again.
  static constexpr std::chrono::milliseconds kWatchInterval{250};
  static constexpr std::chrono::milliseconds kFrameStallLimit{5000};
  static constexpr std::chrono::milliseconds kRetryInterval{1000};
  // A camera that is not listed is looked for this often, beside the device monitor's reports.
  static constexpr std::chrono::milliseconds kSearchInterval{5000};

 private:
  enum class State { Previewing, Outage };
  enum class Outage { NoCamera, Gone, Busy, Failed, Stalled, NoCapturePin };
  using Clock = std::chrono::steady_clock;

  // InitializeNew (after a failure) and StartCamera on the camera the options name.
  void StartPreview(bool atLoad);
  void WatchCamera();
  void WatchCameraOnce();
  void EnterOutage(Outage kind, const std::u16string& device, const std::u16string& cause);
  // The camera's place in the list as it is now and its name; nullopt when it is not listed.
  std::optional<std::int32_t> FindCamera(std::u16string* name, std::int32_t* count);

  WindowOptions options_;
  Timer tmrWatch_;
  State state_ = State::Outage;
  Outage outage_ = Outage::NoCamera;
  std::u16string deviceName_;    // the camera previewed last; it is looked for by this name
  std::u16string outageCause_;   // what a click during the outage answers
  std::uint64_t lastFrames_ = 0;
  Clock::time_point lastFrameTime_;
  Clock::time_point nextTry_;
  std::uint64_t deviceChanges_ = 0;
  std::optional<int> endStatus_;
  std::u16string endMessage_;
  std::unique_ptr<DeviceNotification> devices_;
  std::unique_ptr<clsCamera> camera_;
};

}  // namespace tessoma
