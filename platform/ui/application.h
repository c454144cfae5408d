// The program's one toolkit application: its event loop, the App object (title and program
// folder) and DoEvents. UI thread only.
#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace tessoma {

class Application final {
 public:
  // Only one may exist in a process; a second raises 5. Without a display (no DISPLAY and
  // no QT_QPA_PLATFORM) the application runs off screen, and modal windows are then
  // answered without being shown (see platform/ui/testing.h).
  Application(int& argc, char** argv);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs the event loop until the last shown form unloads; returns the exit code.
  int Run();

  [[nodiscard]] static bool Exists();

  // Why no window could be shown: empty when the X display that DISPLAY names answers, or
  // when QT_QPA_PLATFORM chooses a platform; otherwise one line saying what is missing.
  // Called before the Application exists, on the thread that will make it.
  [[nodiscard]] static std::u16string DisplayProblem();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Handles the events waiting in the queue, then returns.
void DoEvents();

// The running program as its forms see it.
class AppObject final {
 public:
  // The title message boxes carry; "Tessoma" until set.
  std::u16string Title() const;
  void SetTitle(std::u16string_view title) const;
  // The folder of the running program file, without a trailing separator except at "/".
  std::u16string Path() const;
};
inline constexpr AppObject App{};

}  // namespace tessoma
